// The watcher of the local copies that are being edited in other
// applications: one controller for the program, which reports each write,
// attribute change, rename or deletion of a watched file to the callback
// given for it, at most once per watch at each tick of its one-second timer
// on the main run loop. It knows nothing of what a change means.
//
// Use: GetKQueueController()->StartMonitoring(file, callback); the timer
// calls ProcessEvents (tests call it themselves); StopMonitoring(file)
// ends the first watch started with the file's path. Main thread only.
#pragma once

#include "platform/file_watch.h"
#include "system/file_ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KQueueController {
public:
    using Callback = std::function<void()>;

    // Throws POSIXError when the kernel gives no watch queue.
    KQueueController();
    KQueueController(const KQueueController&) = delete;
    KQueueController& operator=(const KQueueController&) = delete;

    // Watches the file by the path it has now, and its folder for a file
    // arriving under that name. Every call is a watch of its own, also for
    // a file already watched. Throws (OSError -43 for a file that is gone,
    // POSIXError when the kernel refuses the watch) and then adds nothing.
    void StartMonitoring(Utilities::FileRef file, Callback callback);
    // Ends the first watch started with the file's path; nothing when none.
    void StopMonitoring(Utilities::FileRef file);
    // The same by path, for a file that may be gone.
    void StopMonitoring(const std::string& path);
    // Calls the callback of every watch that saw a change since the last
    // call, once each. A callback may start and stop watches, its own too;
    // one that throws is logged and the others still run.
    void ProcessEvents();

    // How many watches are kept.
    size_t WatchCount() const { return mItems.size(); }

private:
    struct KQueueMonitoredItem {
        platform::FileWatchQueue::Key key;
        std::string path;
        Callback callback;
    };

    std::unique_ptr<platform::FileWatchQueue> mQueue;
    std::vector<std::shared_ptr<KQueueMonitoredItem>> mItems;
};

// The program's controller, made on the first call together with its
// repeating one-second timer; both are kept for the run. A controller that
// cannot be made throws, and the next call tries again.
std::shared_ptr<KQueueController> GetKQueueController();
