#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

namespace {

// What happens to the file itself.
constexpr uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_MOVED_FROM | IN_MOVED_TO |
    IN_CREATE | IN_DELETE;
// What happens to names in its folder.
constexpr uint32_t kNameEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// A folder's entries change: for a folder watched as the file.
constexpr uint32_t kEntryEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

FileWatchQueue::FileWatchQueue()
{
    mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd < 0) ThrowErrno("inotify_init1");
}

FileWatchQueue::~FileWatchQueue()
{
    if (mFd >= 0) ::close(mFd);
}

int FileWatchQueue::AddKernelWatch(const std::filesystem::path& path, uint32_t mask)
{
    // Two uses of one file share the kernel's watch: the masks add up.
    const int descriptor = inotify_add_watch(mFd, path.c_str(), mask | IN_MASK_ADD);
    if (descriptor < 0) ThrowErrno("watching " + path.string());
    ++mUsers[descriptor];
    return descriptor;
}

void FileWatchQueue::ReleaseKernelWatch(int descriptor)
{
    if (descriptor < 0) return;
    const auto found = mUsers.find(descriptor);
    if (found == mUsers.end()) return;
    if (--found->second > 0) return;
    mUsers.erase(found);
    inotify_rm_watch(mFd, descriptor);
}

// The kernel dropped the watch (its file is gone): the number may come back
// for another file, so no watch of ours keeps it.
void FileWatchQueue::KernelWatchEnded(int descriptor)
{
    mUsers.erase(descriptor);
    for (auto& [key, watch] : mWatches) {
        if (watch.file == descriptor) watch.file = -1;
        if (watch.folder == descriptor) watch.folder = -1;
    }
}

FileWatchQueue::Key FileWatchQueue::Add(const std::filesystem::path& path)
{
    Watch watch;
    watch.name = path.filename().string();
    watch.file = AddKernelWatch(path, kFileEvents);
    try {
        std::filesystem::path folder = path.parent_path();
        if (folder.empty()) folder = ".";
        watch.folder = AddKernelWatch(folder, kNameEvents);
    } catch (...) {
        ReleaseKernelWatch(watch.file);
        throw;
    }
    const Key key = ++mLastKey;
    mWatches.emplace(key, std::move(watch));
    return key;
}

void FileWatchQueue::Remove(Key key)
{
    const auto found = mWatches.find(key);
    if (found == mWatches.end()) return;
    const Watch watch = found->second;
    mWatches.erase(found);
    ReleaseKernelWatch(watch.file);
    ReleaseKernelWatch(watch.folder);
}

void FileWatchQueue::Mark(Key key, std::vector<Key>& changed) const
{
    if (std::find(changed.begin(), changed.end(), key) == changed.end()) changed.push_back(key);
}

std::vector<FileWatchQueue::Key> FileWatchQueue::TakeChanged()
{
    std::vector<Key> changed;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(mFd, buffer, sizeof buffer);
        if (length <= 0) break;  // EAGAIN: nothing more now
        size_t at = 0;
        // Each event is a header and a name of header.len bytes; a short
        // tail is never taken as an event.
        while (size_t(length) - at >= sizeof(inotify_event)) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if (size_t(length) - at - sizeof event < event.len) break;
            const char* name = buffer + at + sizeof event;
            const std::string entry(name, strnlen(name, event.len));
            at += sizeof event + event.len;
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                for (const auto& [key, watch] : mWatches) Mark(key, changed);
                continue;
            }
            for (const auto& [key, watch] : mWatches) {
                const bool ofFile = watch.file == event.wd && (entry.empty() || (event.mask & kEntryEvents) != 0) &&
                                    (event.mask & kFileEvents) != 0;
                const bool ofName =
                    watch.folder == event.wd && entry == watch.name && (event.mask & kNameEvents) != 0;
                if (ofFile || ofName) Mark(key, changed);
            }
            if ((event.mask & IN_IGNORED) != 0) KernelWatchEnded(event.wd);
        }
    }
    return changed;
}

}  // namespace platform
