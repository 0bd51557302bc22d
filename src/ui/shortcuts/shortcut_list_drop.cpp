/*
 * Decides what a drag over a shortcut list means and carries out the drop. The mime data is first
 * sorted into records, bookmark files, other local files and remote locations; validation turns
 * that and the target row into an operation; accepting validates again, then uploads or adds
 * shortcuts. Ordinary local files decide the matter: with one present the drop is an upload onto a
 * single row, otherwise the dragged things become new shortcuts. An item that cannot be read is
 * skipped, while a failed upload is thrown to the caller.
 */
#include "ui/shortcuts/shortcut_list_drop.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/text_encoding.h"
#include "core/throw_with_backtrace.h"
#include "engine/files/put_entry_points.h"
#include "model/coded_url.h"
#include "model/item_access_spec.h"
#include "model/shortcut_services.h"
#include "prefs/text_encoding_preferences.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_conversions.h"
#include "system/file_ref.h"
#include "system/text_utilities.h"
#include "ui/transfer/dragged_items.h"
#include "webmap/webview_mappings_controller.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBookmarkFileType = 0x4155524C;  // 'AURL'
// Raised when none of the dragged files can be used, or when the target row has no shortcut.
constexpr int32_t kDragNotAcceptedStatus = -1857;

// The preferred encoding comes first, with UTF-8 after it. The preference is read on each call, so
// a change takes effect without a restart.
Utilities::TextEncodingList AddressEncodings()
{
    return Utilities::TextEncodingList(Utilities::TextEncoding(PreferredEncoding.Get()), Utilities::encodingUTF8);
}

// Null when the text cannot be translated, so callers test the result and pass over that piece of
// text.
RemoteItemSpecConstPtr LocationOfText(const std::string& text)
{
    try {
        return GetWebViewMappingsController()->TranslateEnteredURL(text, AddressEncodings());
    } catch (...) {
        LogCurrentException();
        return {};
    }
}

bool IsBookmarkFile(const fs::path& file)
{
    try {
        return Utilities::FileRef(file.string(), true).GetType() == kBookmarkFileType;
    } catch (...) {
        return false;  // gone or unreadable: an ordinary file, refused when it is uploaded
    }
}

// Each dragged record: the shortcut type's data, else the remote-item type's
// (both carry the same records). A damaged tail is skipped and logged.
QByteArray WholeRecords(const QMimeData& data, size_t& count, bool& remoteItems)
{
    const QString type = data.hasFormat(kShortcutMimeType) ? kShortcutMimeType : kRemoteItemMimeType;
    // Set whenever the remote-item type is present, even if the bytes were taken from the shortcut
    // type. Validation uses it to choose between a link and a move.
    remoteItems = data.hasFormat(kRemoteItemMimeType);
    QMimeData records;
    // Filed under the shortcut type whichever type the bytes came from, so that one parser serves
    // both.
    records.setData(kShortcutMimeType, data.data(type));
    QByteArray whole;
    count = 0;
    for (const LudraShortcutPasteboardReading& record : ShortcutRecordsOf(records)) {
        whole += record.data();
        ++count;
    }
    return whole;
}

// The location is wrapped with default session options and given a new shortcut ID. The cast is
// there because the access spec is built from a pointer to a non-const item.
ShortcutPtr ShortcutOfLocation(const RemoteItemSpecConstPtr& location)
{
    return boost::make_shared<Shortcut>(
        boost::make_shared<ItemAccessSpec>(boost::const_pointer_cast<RemoteItemSpec>(location), SessionOptions()),
        NewShortcutID());
}

// Gathers everything in a separate collection first: bookmark files, then records, then locations.
// Each item has its own try block, so one bad item costs nothing but itself.
void AddShortcuts(BookmarkWindow* window, const ShortcutListDrag& drag)
{
    auto added = boost::make_shared<ShortcutCollection>(std::string());
    for (const fs::path& file : drag.bookmarkFiles) {
        try {
            const ShortcutCollectionSavedDataPtr saved =
                ShortcutCollectionSavedData::FromAnarchieBookmarkFile(Utilities::FileRef(file.string(), true));
            added->AppendAll(saved->GetCollection());
        } catch (...) {
            LogCurrentException();
        }
    }
    QMimeData records;
    records.setData(kShortcutMimeType, drag.records);
    for (const LudraShortcutPasteboardReading& record : ShortcutRecordsOf(records)) {
        try {
            added->Append(ShortcutForPasteboardItem(record.data().constData(), size_t(record.data().size())));
        } catch (...) {
            LogCurrentException();
        }
    }
    for (const RemoteItemSpecConstPtr& location : drag.locations) {
        try {
            added->Append(ShortcutOfLocation(location));
        } catch (...) {
            LogCurrentException();
        }
    }
    // Leaves the window unmarked when no item could be read, so an empty result does not count as
    // a change.
    if (added->Count() == 0) return;
    // One change for the whole drop: the default list is saved once.
    BookmarkWindow::Append(window, added);
    BookmarkWindow::MarkDirty(window);
}

// Expects a row that validation has accepted, which rules out the -1 for empty space; the cast to
// unsigned below depends on that.
void UploadFiles(BookmarkWindow* window, const ShortcutListDrag& drag, int row)
{
    std::vector<Utilities::FileRef> items;
    for (const fs::path& file : drag.localFiles) {
        try {
            items.emplace_back(file.string(), true);
        } catch (...) {
            (void)OSStatusFromCurrentException();  // logged; the item is skipped
        }
    }
    if (items.empty()) ThrowWithBacktrace(OSError(kDragNotAcceptedStatus));
    // Stable, so files that compare as equal keep the order in which they were dragged.
    std::stable_sort(items.begin(), items.end(), [](const Utilities::FileRef& a, const Utilities::FileRef& b) {
        return compareItemNamesDescending(a, b) < 0;
    });
    std::vector<fs::path> paths;
    for (const Utilities::FileRef& item : items) paths.push_back(item.GetPath());
    const ShortcutPtr shortcut = BookmarkWindow::ItemAtIndex(window, uint32_t(row));
    if (!shortcut) ThrowWithBacktrace(OSError(kDragNotAcceptedStatus));
    const ItemAccessSpecConstPtr spec = ItemAccessSpecFromCodedURL(CodedURLForShortcut(shortcut, false)).get_shared();
    // A non-zero status becomes an exception, which the table's drop handler shows on the window.
    if (const int32_t status = do_drop_on_shortcut(spec, paths); status != 0) ThrowWithBacktrace(OSError(status));
}

}  // namespace

// Takes the richest form present and stops there: records, then URLs, then plain text. A drag
// often carries the same address in several forms, and reading on would add it more than once.
ShortcutListDrag ClassifyShortcutListDrag(const QMimeData& data)
{
    ShortcutListDrag drag;
    if (data.hasFormat(kRemoteItemMimeType) || data.hasFormat(kShortcutMimeType))
        drag.records = WholeRecords(data, drag.recordCount, drag.remoteItems);
    if (drag.recordCount > 0) return drag;
    // WholeRecords may have set this although no whole record was found; the URLs and text read
    // below are not remote items.
    drag.remoteItems = false;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile()) {
                const fs::path file = url.toLocalFile().toStdString();
                (IsBookmarkFile(file) ? drag.bookmarkFiles : drag.localFiles).push_back(file);
            } else if (RemoteItemSpecConstPtr location = LocationOfText(url.toString().toStdString())) {
                drag.locations.push_back(location);
            }
        }
        // Text is not tried once URLs are present, even if none of them could be used.
        return drag;
    }
    if (data.hasText()) {
        // A run of break characters counts as one separator, so "a\r\n\r\nb" gives two lines.
        static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
        for (const QString& line : data.text().split(lineBreaks, Qt::SkipEmptyParts))
            if (RemoteItemSpecConstPtr location = LocationOfText(line.trimmed().toStdString()))
                drag.locations.push_back(location);
    }
    return drag;
}

ShortcutListDropAnswer ValidateShortcutListDrop(BookmarkWindow* window, const ShortcutListDrag& drag,
                                                ShortcutListDropTarget target)
{
    ShortcutListDropAnswer answer;
    // One ordinary file is enough to make the whole drag an upload, whatever else came with it.
    if (!drag.localFiles.empty()) {
        answer.localFileDrop = true;
        // An upload needs a row directly under the pointer; a gap between rows or the empty space
        // below them will not do.
        if (!target.on || target.row < 0) return answer;
        const ShortcutPtr shortcut = BookmarkWindow::ItemAtIndex(window, uint32_t(target.row));
        if (!shortcut) return answer;
        // What a put would take: a folder, or an item of unknown kind.
        const bool knownFile =
            bool(shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->IsFile() == true);
        if (!knownFile) answer.operation = Qt::CopyAction;
        return answer;
    }
    // Both kinds of shortcut drop concern the list as a whole, so the target row plays no part.
    if (drag.recordCount > 0 && drag.remoteItems) {
        answer.operation = Qt::LinkAction;
        answer.wholeList = true;
    } else if (drag.shortcutCount() > 0) {
        answer.operation = Qt::MoveAction;
        answer.wholeList = true;
    }
    return answer;
}

bool AcceptShortcutListDrop(BookmarkWindow* window, const ShortcutListDrag& drag, ShortcutListDropTarget target)
{
    // Validated again here because UploadFiles relies on the row having been checked. False means
    // the drop was refused; a failure during an upload arrives as an exception instead.
    const ShortcutListDropAnswer answer = ValidateShortcutListDrop(window, drag, target);
    if (answer.operation == Qt::IgnoreAction) return false;
    if (answer.localFileDrop) UploadFiles(window, drag, target.row);
    else AddShortcuts(window, drag);
    return true;
}
