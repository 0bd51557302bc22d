/*
 * Makes the drag data of a shortcut and answers a receiver's request for the file it promises. A
 * writer comes into being only when a file type can be named for the item. The later request goes
 * one of two ways: a document-icon drag has a shortcut file written for the whole drag, a row drag
 * has its own item downloaded. Either way the outcome is passed on through the completion.
 */
#include "ui/shortcuts/shortcut_pasteboard_writers.h"


#include "core/exception_logging.h"
#include "engine/window/transfer_window.h"
#include "model/item_access_spec.h"
#include "shortcuts/shortcut_conversions.h"
#include "ui/shortcuts/document_icon_drag.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QMimeDatabase>

namespace {

const QString kDirectoryType = QStringLiteral("inode/directory");
const QString kDataType = QStringLiteral("application/octet-stream");

// The promised file's type from the name's MIME type and its ancestors.
QString PromisedFileType(const RemoteItemSpec& location)
{
    if (location.GetInfoPtr()->IsFolder() == true) return kDirectoryType;
    const QMimeDatabase types;
    // MatchExtension judges by the name alone, as there is no local file whose content could be
    // read.
    const QMimeType type =
        types.mimeTypeForFile(QString::fromStdString(PromisedFileName(location)), QMimeDatabase::MatchExtension);
    QStringList lineage{type.name()};
    lineage << type.allAncestors();
    // The type itself comes first, then its ancestors. For "a.txt" the first candidate,
    // text/plain, already inherits application/octet-stream and is the answer; an unknown
    // extension gives application/octet-stream itself, which the equality test accepts.
    for (const QString& name : lineage) {
        const QMimeType candidate = types.mimeTypeForName(name);
        if (candidate.isValid() && (candidate.name() == kDataType || candidate.inherits(kDataType))) return name;
    }
    // An empty type tells writerWithShortcut to make no writer.
    return {};
}

}  // namespace

// The shortcut is copied into mShortcut rather than moved, because the promise-free writer is
// built from it as well.
ShortcutPasteboardWriterWithPromise::ShortcutPasteboardWriterWithPromise(ShortcutPtr shortcut,
                                                                         ShortcutPromiseDragSource* source,
                                                                         QString fileType)
    : mShortcut(shortcut), mSource(source), mWithoutPromise(shortcut, true, true), mFileType(std::move(fileType))
{
}

std::shared_ptr<ShortcutPasteboardWriterWithPromise> ShortcutPasteboardWriterWithPromise::writerWithShortcut(
    ShortcutPtr shortcut, ShortcutPromiseDragSource* source)
{
    if (!shortcut) return {};
    QString type = PromisedFileType(*shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec());
    if (type.isEmpty()) return {};
    // The constructor is private, out of reach for make_shared, hence the plain new.
    return std::shared_ptr<ShortcutPasteboardWriterWithPromise>(
        new ShortcutPasteboardWriterWithPromise(std::move(shortcut), source, std::move(type)));
}

std::string ShortcutPasteboardWriterWithPromise::fileName() const
{
    const std::string name = PromisedFileName(*mShortcut->GetConstItemAccessSpec()->GetRemoteItemSpec());
    return mShortcutDrag ? name + ".desktop" : name;
}

void ShortcutPasteboardWriterWithPromise::writePromiseToURL(const std::filesystem::path& promised,
                                                            PromiseCompletion completion)
{
    // Without a source there is no drag to look up, but the receiver still gets an answer, here an
    // error.
    if (mSource == nullptr) {
        if (completion) completion(DomainError::FromOSStatus(-50));
        return;
    }
    if (mShortcutDrag) {
        FulfillShortcutPromise(*mSource, promised, std::move(completion));
        return;
    }
    // The callback captures the source and not this writer, so the writer may be gone when the
    // download ends; the source has to last until then.
    ShortcutPromiseDragSource* source = mSource;
    FulfillDownloadPromise(*source, mShortcut, promised,
                           [source, completion = std::move(completion)](PromiseResult result) {
                               if (result) {
                                   // Reporting can throw; catching it here lets the completion
                                   // below run all the same.
                                   try {
                                       TransferWindow* tw = source->remotePromiseDragTargetWindow();
                                       ReportFailedDragDownload(tw != nullptr ? ControllerOf(tw) : nullptr, *result);
                                   } catch (...) {
                                       LogCurrentException();
                                   }
                               }
                               if (completion) completion(result);
                           });
}

namespace {

class PromiseWriters final : public ShortcutPasteboardWriterServices {
public:
    PasteboardWriterPtr WriterWithShortcut(Utilities::required_ptr<Shortcut> shortcut, DragSourceRef source) override
    {
        // A source of another kind becomes null in the cast. The writer is still made, and its
        // promise then completes with an error.
        return ShortcutPasteboardWriterWithPromise::writerWithShortcut(shortcut.get_shared(),
                                                                       dynamic_cast<ShortcutPromiseDragSource*>(source));
    }
};

}  // namespace

void InstallShortcutPromiseWriters()
{
    InstallShortcutPasteboardWriterServices(std::make_shared<PromiseWriters>());
    InstallShortcutDocumentIconDrag();
}
