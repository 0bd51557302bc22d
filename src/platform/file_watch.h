// Watches files and folders for changes on the main run loop (inotify):
// a write that ends, a change of attributes, a rename into or out of a
// watched folder, a deletion. Editors that save by writing a new file and
// renaming it over the old one are seen through the watch on the folder.
//
// Use: StartWatching(path, callback) gives a watch; the callback runs on the
// main run loop with the changed path; StopWatching ends it. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace platform {

using FileWatchId = uint64_t;  // never 0
using FileWatchCallback = std::function<void(const std::filesystem::path& changed)>;

// 0 when the path cannot be watched.
FileWatchId StartWatching(const std::filesystem::path& path, FileWatchCallback callback);
// An unknown or ended watch is ignored.
void StopWatching(FileWatchId watch);

}  // namespace platform
