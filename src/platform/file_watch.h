// Watches files for changes through one inotify instance that is read
// without ever waiting: a write, a change of attributes, a rename, a
// deletion. Each watch also follows the file's folder for a file arriving
// under the watched name, so that a save that writes a new file and renames
// it over the old one is seen too.
//
// Use: Add(path) gives a key; TakeChanged() answers the keys that saw a
// change since the last call, each once; Remove(key) ends the watch. Two
// watches of one path are two keys, each told of every change. Main thread
// only; nothing here runs a callback.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform {

class FileWatchQueue {
public:
    using Key = uint64_t;  // never 0, never reused

    // Throws std::system_error when the kernel gives no inotify instance.
    FileWatchQueue();
    ~FileWatchQueue();
    FileWatchQueue(const FileWatchQueue&) = delete;
    FileWatchQueue& operator=(const FileWatchQueue&) = delete;

    // Watches what is at the path now and the path's folder. Throws
    // std::system_error (the path is gone, the watch limit is reached) and
    // then watches nothing.
    Key Add(const std::filesystem::path& path);
    // An unknown key is ignored.
    void Remove(Key key);
    // The keys that saw a change since the last call, each once, in the
    // order of their first change. A lost queue (overflow) counts as a
    // change of every watch. Never waits.
    std::vector<Key> TakeChanged();

private:
    struct Watch {
        int file = -1;    // the kernel's watch of the file; -1 once the kernel ended it
        int folder = -1;  // of its folder
        std::string name;
    };

    int AddKernelWatch(const std::filesystem::path& path, uint32_t mask);
    void ReleaseKernelWatch(int descriptor);
    void KernelWatchEnded(int descriptor);
    void Mark(Key key, std::vector<Key>& changed) const;

    int mFd = -1;
    Key mLastKey = 0;
    std::map<Key, Watch> mWatches;
    std::map<int, int> mUsers;  // kernel watch -> how many uses of ours
};

}  // namespace platform
