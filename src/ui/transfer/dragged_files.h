// Remote items dragged out of a window to be written as local files: one
// download of all of them into the temporary-items folder, in the window
// they came from (waiting there while it is busy) or, without one, in a
// window at the first item's folder. Each finished item is announced by
// TopLevelDownloads, from which the drag's provider takes the files.
#pragma once

#include "shortcuts/shortcut.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

struct TransferWindow;
class TransferWindowController;

// 0 when the download was started or queued; else its error, and nothing
// runs. `onWindow` hears the window that takes the download, `onFinished`
// its end, `onFailed` the window's last download error.
int16_t get_dragged_files(TransferWindow* window, const std::vector<ShortcutPtr>& items,
                          const std::filesystem::path& destination,
                          std::function<void(TransferWindow*)> onWindow, std::function<void()> onFinished,
                          std::function<void(int32_t)> onFailed);

// The announcement of each downloaded top-level item.
class TopLevelDownloads final : public QObject {
    Q_OBJECT
public:
    static TopLevelDownloads& Shared();
signals:
    // `error` is 0 for success. The addresses hold no password.
    void finished(TransferWindowController* window, const QString& sourceURL, const QString& localFile, int error);
};
