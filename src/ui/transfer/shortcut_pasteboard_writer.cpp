/*
 * Turns shortcuts into clipboard and drag data, and holds the installed handler for dragging a
 * document icon. A writer names its types and builds the bytes for each on demand;
 * MimeDataForWriters asks several writers in turn and joins their bytes by type. The install
 * functions at the end hook this code into the shortcut services and set the icon drag that
 * RunDocumentIconDrag later calls.
 */
#include "ui/transfer/shortcut_pasteboard_writer.h"

#include "core/memory_handle.h"
#include "model/coded_url.h"
#include "prefs/text_encoding_preferences.h"
#include "shortcuts/shortcut_conversions.h"
#include "shortcuts/shortcuts_url_buffer.h"
#include "ui/transfer/dragged_items.h"

#include <QMimeData>

ShortcutPasteboardWriterWithoutPromise::ShortcutPasteboardWriterWithoutPromise(ShortcutPtr shortcut,
                                                                               bool includeRemoteItem,
                                                                               bool preferWebUrl)
    : mShortcut(std::move(shortcut)), mIncludeRemoteItem(includeRemoteItem), mPreferWebUrl(preferWebUrl)
{
}

QStringList ShortcutPasteboardWriterWithoutPromise::writableTypes() const
{
    QStringList types;
    if (mIncludeRemoteItem) types << kRemoteItemMimeType;
    types << kShortcutMimeType << QStringLiteral("text/plain");
    return types;
}

QByteArray ShortcutPasteboardWriterWithoutPromise::dataForType(const QString& type) const
{
    if (type == kRemoteItemMimeType || type == kShortcutMimeType) {
        // An empty array stands for "not built yet". Both types share this one record, so asking
        // for the second costs nothing.
        if (mRecord.isEmpty()) {
            const CodedURL record = CodedURLForShortcut(mShortcut, false);
            mRecord = QByteArray(reinterpret_cast<const char*>(&record), CodedURLSize(record));
        }
        return mRecord;
    }
    if (type == QStringLiteral("text/plain")) {
        if (mText.isEmpty()) {
            Utilities::Handle text;
            Deprecated::ShortcutsToURLBuffer({mShortcut}, false, includeBrackets_None,
                                             Utilities::TextEncoding(PreferredEncoding.Get()), false, mPreferWebUrl,
                                             text.Get());
            // Copies the bytes, because the handle that holds them lives only to the end of this
            // block.
            mText = QByteArray(*text.Get(), qsizetype(text.GetSize()));
        }
        return mText;
    }
    return {};
}

// The caller owns the returned object. Types keep the order in which writers first offered them;
// the map alone would sort them by name.
QMimeData* MimeDataForWriters(const std::vector<PasteboardWriterPtr>& writers)
{
    QStringList order;
    std::map<QString, QByteArray> joined;
    for (const PasteboardWriterPtr& writer : writers) {
        const auto* shortcut = dynamic_cast<const ShortcutPasteboardWriterWithoutPromise*>(writer.get());
        // A carrier isn't itself a writer of the class above, so its inner writer is used. A null
        // pointer fails both casts and is skipped.
        if (const auto* carrier = dynamic_cast<const ShortcutDataCarrier*>(writer.get()))
            shortcut = &carrier->writerWithoutPromise();
        if (shortcut == nullptr) continue;
        for (const QString& type : shortcut->writableTypes()) {
            QByteArray& data = joined[type];
            if (!order.contains(type)) order << type;
            // The line feed goes between texts only: "a" and "b" become "a\nb". Records get no
            // separator.
            if (type == QStringLiteral("text/plain") && !data.isEmpty()) data += '\n';
            data += shortcut->dataForType(type);
        }
    }
    auto* mime = new QMimeData;
    for (const QString& type : order) mime->setData(type, joined[type]);
    return mime;
}

namespace {

class QtShortcutPasteboardWriters final : public ShortcutPasteboardWriterServices {
public:
    PasteboardWriterPtr WriterWithShortcut(Utilities::required_ptr<Shortcut> shortcut, DragSourceRef) override
    {
        return std::make_shared<ShortcutPasteboardWriterWithoutPromise>(shortcut.get_shared(), true, true);
    }
};

}  // namespace

void InstallShortcutPasteboardWriters()
{
    InstallShortcutPasteboardWriterServices(std::make_shared<QtShortcutPasteboardWriters>());
}

namespace {

DocumentIconDrag& InstalledDocumentIconDrag()
{
    // Empty until InstallDocumentIconDrag has run; a later install replaces the earlier one.
    static DocumentIconDrag drag;
    return drag;
}

}  // namespace

void InstallDocumentIconDrag(DocumentIconDrag drag)
{
    InstalledDocumentIconDrag() = std::move(drag);
}

bool RunDocumentIconDrag(QWidget* source, const std::vector<ItemAccessSpecPtr>& items, const QPixmap& icon)
{
    const DocumentIconDrag& drag = InstalledDocumentIconDrag();
    // An empty function yields false without being called; otherwise the drag's own answer is
    // passed on.
    return drag && drag(source, items, icon);
}
