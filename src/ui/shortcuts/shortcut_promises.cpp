/*
 * Fulfils the file promises of a shortcut drag. The first download promise starts one transfer for
 * all the dragged shortcuts; from then on the drag's ShortcutPromiseInfo collects arrived files on
 * one side and promised paths with their completions on the other, both under the key from
 * PromiseItemKey. TryFulfillingPendingPromise joins the two, whichever side comes first, and the
 * end of the download settles the promises still open. Shortcut-file promises need no transfer:
 * they are written and completed within one call.
 */
#include "ui/shortcuts/shortcut_promises.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "model/item_access_spec.h"
#include "model/item_access_writers.h"
#include "model/security_options.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_conversions.h"
#include "system/trash.h"
#include "ui/ludra_controller.h"
#include "ui/shortcuts/droplets.h"
#include "ui/transfer/dragged_files.h"
#include "ui/transfer/dragged_items.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QMimeData>

#include <boost/make_shared.hpp>

#include <boost/format.hpp>

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The starter is empty until SetDraggedFilesStarter fills it; from then on StartDraggedFiles calls
// it in place of get_dragged_files.
DraggedFilesStarter& Starter()
{
    static DraggedFilesStarter starter;
    return starter;
}

int16_t StartDraggedFiles(TransferWindow* window, const std::vector<ShortcutPtr>& items, const fs::path& folder,
                          std::function<void(TransferWindow*)> onWindow, std::function<void()> onFinished,
                          std::function<void(int32_t)> onFailed)
{
    if (Starter()) return Starter()(window, items, folder, std::move(onWindow), std::move(onFinished), std::move(onFailed));
    return get_dragged_files(window, items, folder, std::move(onWindow), std::move(onFinished), std::move(onFailed));
}

// A null spec becomes nullopt, so callers can dereference twice once the optional holds something.
std::optional<RemoteItemSpecPtr> ParsedAddress(const std::string& url)
{
    if (RemoteItemSpecPtr spec =
            RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), {}, {}))
        return spec;
    return std::nullopt;
}

// A rename, or across file systems a copy that replaces nothing and then
// the removal of the original.
std::error_code MoveItem(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    // EXDEV is the one error that leads to copying. Success and all other errors return here.
    if (error.value() != EXDEV) return error;
    error.clear();
    if (fs::exists(to, error)) return std::make_error_code(std::errc::file_exists);
    // Symbolic links are copied as links, not as the items they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        // A half-made copy is removed again. The separate error code keeps that removal from
        // overwriting the reason the copy failed.
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return error;
    }
    fs::remove_all(from, error);
    return error;
}

// Runs when a promise is made, when an item finishes and when the whole download ends. It may be
// called again for a settled key: the path stays in pendingPromises, but the completion is gone
// and nothing happens.
void TryFulfillingPendingPromise(ShortcutPromiseInfo& info, const std::string& key)
{
    const auto finish = [&](PromiseResult result) {
        const auto handler = info.pendingPromiseCompletions.find(key);
        if (handler == info.pendingPromiseCompletions.end()) return;
        // The completion leaves the map before it is called, so it runs at most once and may
        // itself change the maps.
        PromiseCompletion completion = std::move(handler->second);
        info.pendingPromiseCompletions.erase(handler);
        if (completion) completion(result);
    };
    const auto download = info.pendingDownloads.find(key);
    if (download == info.pendingDownloads.end()) {
        // The item's own error comes first, then the error of the whole download, then a download
        // that ended without bringing the item. If none applies, the transfer is still running and
        // the promise goes on waiting.
        if (const auto failed = info.pendingDownloadErrors.find(key); failed != info.pendingDownloadErrors.end()) {
            // Copied, because the erase on the next line ends the life of the map entry.
            const DomainError error = failed->second;
            info.pendingDownloadErrors.erase(failed);
            finish(error);
        } else if (info.downloadError) {
            finish(info.downloadError);
        } else if (info.downloadEnded) {
            finish(DomainError::FromOSStatus(-43));  // the download ended without this item
        }
        return;
    }
    // An item that arrived before its promise waits for it.
    const auto promise = info.pendingPromises.find(key);
    if (promise == info.pendingPromises.end() || !info.pendingPromiseCompletions.contains(key)) return;
    // Both paths are copied out: the entry of the first is erased next, and the completion called
    // below may change the maps.
    const fs::path file = download->second;
    const fs::path destination = promise->second;
    info.pendingDownloads.erase(download);
    const std::error_code moved = MoveItem(file, destination);
    // The completion runs before the renaming below, so the receiver hears of the file under the
    // path it asked for.
    finish(moved ? PromiseResult(DomainError::FromErrno(moved.value())) : std::nullopt);
    if (moved || !OverwriteFiles.Get()) return;
    // The receiver chose another name, usually beside an item of the remote
    // item's own name: with "OverwriteFiles" that item goes to the Trash and
    // the new one takes its name.
    const std::optional<RemoteItemSpecPtr> location = ParsedAddress(key);
    // A key that does not parse as an address gives an empty name, and the file then keeps the
    // name the receiver chose.
    const std::string own = location ? PromisedFileName(**location) : std::string();
    if (own.empty() || destination.filename() == own) return;
    // With the item "a.txt" promised as "/d/a 2.txt", the existing "/d/a.txt" goes to the Trash
    // and "/d/a 2.txt" takes its name. If the move to the Trash fails, both files stay as they
    // are.
    const fs::path other = destination.parent_path() / own;
    if (!Utilities::TryMoveItemToTrash(other.string())) return;
    // The promise is already completed, so nobody is left to tell about a failed rename.
    std::error_code ignored;
    fs::rename(destination, other, ignored);
}

void EndDownload(ShortcutPromiseInfo& info, PromiseResult error)
{
    // Disconnected first, so no further item is reported for a download that has ended.
    QObject::disconnect(info.observation);
    info.downloadEnded = true;
    info.downloadError = error;
    // The keys are copied first because each completion called in the loop may add promises to the
    // map. The two fields above must be set by then, as they decide how the open promises end.
    std::vector<std::string> keys;
    for (const auto& promise : info.pendingPromises) keys.push_back(promise.first);
    for (const std::string& key : keys) TryFulfillingPendingPromise(info, key);
}

// A name that names one item in one folder: "/" and NUL replaced, and
// the fallback in place of nothing, "." or "..".
std::string SafeFileName(std::string name, const std::string& fallback)
{
    // "a/b" becomes "a_b". The fallback is returned unchecked, so the caller has to pass one that
    // is a usable name.
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == "..") return fallback;
    return name;
}

std::string ShortcutFileName(const std::string& name)
{
    // With the untranslated text, "pics" becomes "pics shortcut".
    return (boost::format(LocalizedString("%1% shortcut", "File name of a dragged shortcut file")) % name).str();
}

}  // namespace

// Gives the address of a dragged shortcut and the source address reported by a finished download
// the same form, so they can be compared as map keys. The user, host, port and path stay part of
// it.
std::string PromiseItemKey(const RemoteItemSpec& location)
{
    // Without any password, an empty one included ("user:@host").
    const RemoteItemSpec bare(*location.GetProtocol(), location.GetHost(), location.GetPort(), location.GetUser(),
                              std::nullopt, location.GetPath(),
                              boost::make_shared<SecurityOptions>(*location.GetSecurityOptions()));
    // Trailing slashes are dropped next, so a folder written as ".../a/" and as ".../a" has one
    // key.
    std::string key = bare.GetURLString(Utilities::encodingUTF8, false, false);
    while (key.ends_with('/')) key.pop_back();
    return key;
}

std::string PromisedFileName(const RemoteItemSpec& location)
{
    // The inner call makes the host usable as a fallback first: with neither a name nor a host the
    // result is "_".
    return SafeFileName(location.GetName(), SafeFileName(location.GetHost(), "_"));
}

ShortcutPromiseInfo::~ShortcutPromiseInfo()
{
    // The connection hangs on the shared TopLevelDownloads object, so it would not end by itself
    // with this info.
    QObject::disconnect(observation);
}

std::vector<ShortcutPtr> ShortcutsOfDrag(const ShortcutPromiseInfo& info)
{
    std::vector<ShortcutPtr> shortcuts;
    if (!info.draggingPasteboard) return shortcuts;
    for (const LudraShortcutPasteboardReading& record : ShortcutRecordsOf(*info.draggingPasteboard)) {
        // Each record is tried alone: one that cannot be read is logged and left out, and the
        // others still count. The result can thus be shorter than the list of records, or empty.
        try {
            shortcuts.push_back(ShortcutForPasteboardItem(record.data().constData(), size_t(record.data().size()))
                                    .get_shared());
        } catch (...) {
            LogCurrentException();
        }
    }
    return shortcuts;
}

void SetDraggedFilesStarter(DraggedFilesStarter starter)
{
    Starter() = std::move(starter);
}

void PromiseItemFinished(ShortcutPromiseInfo& info, const std::string& key,
                         const std::optional<fs::path>& file, PromiseResult error)
{
    // No error but also no file counts as a failure too, so a key lands in one of the two maps,
    // never in both in one call.
    if (error || !file) info.pendingDownloadErrors[key] = error ? *error : DomainError::FromOSStatus(-43);
    else info.pendingDownloads[key] = *file;
    TryFulfillingPendingPromise(info, key);
}

void PromiseDownloadFinished(ShortcutPromiseInfo& info)
{
    EndDownload(info, std::nullopt);
}

void PromiseDownloadFailed(ShortcutPromiseInfo& info, DomainError error)
{
    EndDownload(info, error);
}

void FulfillDownloadPromise(ShortcutPromiseDragSource& source, const ShortcutPtr& shortcut,
                            const fs::path& promised, PromiseCompletion completion)
{
    const ShortcutPromiseInfoPtr info = source.currentPromiseInfo();
    if (!info || !shortcut) {
        if (completion) completion(DomainError::FromOSStatus(-50));
        return;
    }
    // One download for the whole drag, started by its first promise; once
    // it could not start, no later promise starts another.
    if (!info->downloadStarted && !info->downloadEnded) {
        // The callbacks hold the info weakly, so a running transfer does not keep a finished drag
        // alive. Each locks it first and does nothing when it is gone.
        const std::weak_ptr<ShortcutPromiseInfo> weak = info;
        const auto onWindow = [weak](TransferWindow* tw) {
            const ShortcutPromiseInfoPtr held = weak.lock();
            if (!held) return;
            // Should a window be given more than once, the earlier connection goes first, so one
            // item is not reported twice.
            QObject::disconnect(held->observation);
            held->observation = QObject::connect(
                &TopLevelDownloads::Shared(), &TopLevelDownloads::finished, &TopLevelDownloads::Shared(),
                [weak, tw](TransferWindowController* from, const QString& sourceURL, const QString& file, int error) {
                    const ShortcutPromiseInfoPtr current = weak.lock();
                    // The signal is shared by all transfers; the comparison lets through only
                    // those of the window this drag uses.
                    if (!current || from == nullptr || from->Record() != tw) return;
                    const std::optional<RemoteItemSpecPtr> item = ParsedAddress(sourceURL.toStdString());
                    if (!item) return;
                    PromiseItemFinished(*current, PromiseItemKey(**item),
                                        file.isEmpty() ? std::nullopt : std::optional<fs::path>(file.toStdString()),
                                        error != 0 ? PromiseResult(DomainError::FromOSStatus(error)) : std::nullopt);
                });
        };
        const auto onFinished = [weak] {
            if (const ShortcutPromiseInfoPtr held = weak.lock()) PromiseDownloadFinished(*held);
        };
        const auto onFailed = [weak](int32_t error) {
            // A failure reported with error 0 would read as no error, so another code takes its
            // place.
            if (const ShortcutPromiseInfoPtr held = weak.lock())
                PromiseDownloadFailed(*held, DomainError::FromOSStatus(error != 0 ? error : -43));
        };
        // All the dragged items are fetched into the folder of this first promise. Later promises
        // may name other folders; MoveItem then carries their files there.
        const int16_t status = StartDraggedFiles(source.remotePromiseDragTargetWindow(), ShortcutsOfDrag(*info),
                                                 promised.parent_path(), onWindow, onFinished, onFailed);
        // A status other than 0 ends the download at once: downloadEnded and downloadError are
        // set, and the promise registered below fails in its first try.
        if (status == 0) info->downloadStarted = true;
        else PromiseDownloadFailed(*info, DomainError::FromOSStatus(status));
    }
    const std::string key = PromiseItemKey(*shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec());
    // The path and the completion must both be stored before the try below, which needs the two
    // together.
    info->pendingPromises[key] = promised;
    info->pendingPromiseCompletions[key] = std::move(completion);
    TryFulfillingPendingPromise(*info, key);
}

void FulfillShortcutPromise(ShortcutPromiseDragSource& source, const fs::path& promised,
                            PromiseCompletion completion)
{
    // Success and failure both end in the one completion call at the bottom, and an empty result
    // means success.
    PromiseResult result;
    try {
        const ShortcutPromiseInfoPtr info = source.currentPromiseInfo();
        const std::vector<ShortcutPtr> shortcuts = info ? ShortcutsOfDrag(*info) : std::vector<ShortcutPtr>();
        // Thrown inside the try block, so a drag without readable shortcuts is answered like any
        // other failure.
        if (shortcuts.empty()) ThrowWithBacktrace(OSError(-50));
        std::vector<ItemAccessSpecPtr> specs;
        for (const ShortcutPtr& shortcut : shortcuts)
            specs.push_back(boost::const_pointer_cast<ItemAccessSpec>(shortcut->GetConstItemAccessSpec().get_shared()));
        const RemoteItemSpecConstPtr first = specs.front()->GetRemoteItemSpec();
        // One item is named after itself, several after the first one's host.
        const std::string name = ShortcutFileName(specs.size() == 1 ? PromisedFileName(*first)
                                                                    : SafeFileName(first->GetHost(), "_"));
        // Only the folder of `promised` is used; the file gets the name made above.
        const Utilities::FileRef folder(promised.parent_path().string(), true);
        // A single folder becomes a droplet. A single file, or several items of whatever kind, go
        // into one location file.
        if (specs.size() == 1 && first->GetInfoPtr()->IsFolder() == true) {
            std::optional<Utilities::FileRef> droplet;
            CreateDropletShortcut(name, false, first->GetURLString(Utilities::encodingUTF8, false, false), 9, false,
                                  &droplet, folder);
        } else {
            std::optional<Utilities::FileRef> file;
            WriteLocationFile(specs, folder, folder.GetUniqueChildName(name), false, file);
        }
    } catch (...) {
        result = DomainErrorFromCurrentException();
        // The receiver must be able to tell this from success, so an exception that converts to an
        // error testing false is given a code.
        if (!*result) result = DomainError::FromOSStatus(-50);
    }
    // Outside the try block, so an exception from the completion is not taken for a failed write
    // and the completion is not called twice.
    if (completion) completion(result);
}

void ReportFailedDragDownload(QWidget* window, DomainError error)
{
    // The code is cast to long to match %ld.
    TranscriptLog("Drag download failed: %s error %ld", ErrorDomainName(error.GetDomain()).c_str(),
                  long(error.GetCode()));
    char text[512];
    GetErrorText(error, nullptr, text, sizeof text);
    LudraController::ErrorAlertSheet(window, text, std::nullopt, std::nullopt, {});
}
