// Files promised by a drag of shortcuts or remote items, and how each
// promise is kept. A download promise (a dragged row) has the engine fetch
// every dragged item once, on the first promise asked for, into the
// temporary-items folder; each item then moves to the path promised for it.
// A shortcut promise (a dragged document icon) writes a droplet for one
// folder, else a location file of all the items.
//
// Use: the drag source makes a ShortcutPromiseInfo when a drag starts,
// holds it as its current info and records the drag's data in it; each
// promise writer then calls FulfillDownloadPromise or FulfillShortcutPromise
// with the path the receiver names. Everything runs on the main thread.
#pragma once

#include "core/domain_error.h"
#include "model/shortcut_services.h"
#include "model/remote_item_spec.h"
#include "shortcuts/shortcut.h"

#include <QMetaObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <optional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;
struct TransferWindow;

// Nothing for a kept promise, else why it failed.
using PromiseResult = std::optional<DomainError>;
using PromiseCompletion = std::function<void(PromiseResult)>;

// The key of an item: its address in UTF-8 without password and without
// trailing "/" characters, so that a dragged shortcut and the engine's
// announcement of the same item compare equal.
std::string PromiseItemKey(const RemoteItemSpec& location);

// The file name promised for an item: its name, or the host's for a
// server's top folder; never "/" or NUL in it, never "." or "..".
std::string PromisedFileName(const RemoteItemSpec& location);

struct ShortcutPromiseInfo {
    std::map<std::string, std::filesystem::path> pendingPromises;
    std::map<std::string, PromiseCompletion> pendingPromiseCompletions;
    std::map<std::string, std::filesystem::path> pendingDownloads;
    std::map<std::string, DomainError> pendingDownloadErrors;
    bool downloadStarted = false;
    bool downloadEnded = false;
    PromiseResult downloadError;
    // The drag's data: the records of its items.
    QPointer<const QMimeData> draggingPasteboard;
    QMetaObject::Connection observation;

    ~ShortcutPromiseInfo();
};
using ShortcutPromiseInfoPtr = std::shared_ptr<ShortcutPromiseInfo>;

// The view or window a drag of shortcuts starts from (DragSourceRef).
struct PlatformDragSource {
    virtual ~PlatformDragSource() = default;
};

// What every window that drags shortcuts or remote items answers.
class ShortcutPromiseDragSource : public PlatformDragSource {
public:
    virtual ShortcutPromiseInfoPtr currentPromiseInfo() = 0;
    virtual void setCurrentPromiseInfo(ShortcutPromiseInfoPtr info) = 0;
    // The transfer window whose connection serves the downloads; none opens
    // a connection of its own.
    virtual TransferWindow* remotePromiseDragTargetWindow() = 0;
};

// A drag source that only holds its current drag's promise info and opens a
// connection of its own for the downloads: the list windows' and the
// document icons' drags.
class HeldPromiseDragSource final : public ShortcutPromiseDragSource {
public:
    ShortcutPromiseInfoPtr currentPromiseInfo() override { return mInfo; }
    void setCurrentPromiseInfo(ShortcutPromiseInfoPtr info) override { mInfo = std::move(info); }
    TransferWindow* remotePromiseDragTargetWindow() override { return nullptr; }

private:
    ShortcutPromiseInfoPtr mInfo;
};

// The shortcuts of the drag's records, in order; damaged records are
// skipped and logged.
std::vector<ShortcutPtr> ShortcutsOfDrag(const ShortcutPromiseInfo& info);

// The engine call that starts a download of dragged items (get_dragged_files
// in a window); replaced by tests.
using DraggedFilesStarter = std::function<int16_t(
    TransferWindow*, const std::vector<ShortcutPtr>&, const std::filesystem::path&,
    std::function<void(TransferWindow*)>, std::function<void()>, std::function<void(int32_t)>)>;
void SetDraggedFilesStarter(DraggedFilesStarter starter);  // empty restores the engine's

// A promise of the shortcut's item at `promised`. The completion is called
// once, when the item has been moved there or has failed.
void FulfillDownloadPromise(ShortcutPromiseDragSource& source, const ShortcutPtr& shortcut,
                            const std::filesystem::path& promised, PromiseCompletion completion);
// Writes the shortcut file of the drag's items into the promised path's
// folder; the completion is called before it returns.
void FulfillShortcutPromise(ShortcutPromiseDragSource& source, const std::filesystem::path& promised,
                            PromiseCompletion completion);

// The steps the engine's announcements drive (public for the drag sources
// that are no transfer window, and for tests).
void PromiseItemFinished(ShortcutPromiseInfo& info, const std::string& key,
                         const std::optional<std::filesystem::path>& file, PromiseResult error);
void PromiseDownloadFinished(ShortcutPromiseInfo& info);
void PromiseDownloadFailed(ShortcutPromiseInfo& info, DomainError error);

// Writes the failure of a download promise to the transcript and shows it
// on the window (none: an alert of its own).
void ReportFailedDragDownload(QWidget* window, DomainError error);
