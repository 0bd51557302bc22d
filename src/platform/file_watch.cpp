#include "platform/file_watch.h"

#include "platform/file_descriptor.h"
#include "platform/run_loop.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t kWatchedEvents =
    IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_CREATE;

struct Watch {
    int descriptor;  // the kernel's watch descriptor
    std::filesystem::path path;
    FileWatchCallback callback;
};

// One inotify descriptor for the process, watched by the main run loop.
class Watcher {
public:
    static Watcher& Shared()
    {
        static Watcher* watcher = new Watcher;  // lives until exit
        return *watcher;
    }

    FileWatchId Start(const std::filesystem::path& path, FileWatchCallback callback)
    {
        if (!Open()) return 0;
        const int descriptor = inotify_add_watch(mFd.get(), path.c_str(), kWatchedEvents);
        if (descriptor < 0) return 0;
        const FileWatchId id = ++mNextId;
        mWatches[id] = Watch{descriptor, path, std::move(callback)};
        return id;
    }

    void Stop(FileWatchId id)
    {
        const auto found = mWatches.find(id);
        if (found == mWatches.end()) return;
        const int descriptor = found->second.descriptor;
        mWatches.erase(found);
        // The kernel keeps one watch per path: it goes only with its last user.
        for (const auto& entry : mWatches) {
            if (entry.second.descriptor == descriptor) return;
        }
        inotify_rm_watch(mFd.get(), descriptor);
    }

private:
    bool Open()
    {
        if (mFd) return true;
        mFd.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!mFd) return false;
        RunLoop::Main().addWatch(mFd.get(), RunLoop::Readable, [this](uint32_t) { Read(); });
        return true;
    }

    void Read()
    {
        alignas(inotify_event) char buffer[16384];
        std::vector<std::pair<FileWatchCallback, std::filesystem::path>> due;
        for (;;) {
            const ssize_t length = read(mFd.get(), buffer, sizeof buffer);
            if (length <= 0) break;
            size_t at = 0;
            // Each event is a header and a name of header.len bytes; a short
            // tail is never taken as an event.
            while (size_t(length) - at >= sizeof(inotify_event)) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                if (size_t(length) - at - sizeof event < event.len) break;
                const char* name = buffer + at + sizeof event;
                std::filesystem::path changed;
                for (const auto& entry : mWatches) {
                    if (entry.second.descriptor != event.wd) continue;
                    changed = entry.second.path;
                    if (event.len > 0 && name[0] != '\0') changed /= std::string(name, strnlen(name, event.len));
                    due.emplace_back(entry.second.callback, changed);
                }
                at += sizeof event + event.len;
            }
        }
        for (auto& [callback, changed] : due) {
            if (callback) callback(changed);
        }
    }

    FileDescriptor mFd;
    FileWatchId mNextId = 0;
    std::map<FileWatchId, Watch> mWatches;
};

}  // namespace

FileWatchId StartWatching(const std::filesystem::path& path, FileWatchCallback callback)
{
    return Watcher::Shared().Start(path, std::move(callback));
}

void StopWatching(FileWatchId watch)
{
    Watcher::Shared().Stop(watch);
}

}  // namespace platform
