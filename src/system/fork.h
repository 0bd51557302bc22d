// The forks of a local file, so that Macintosh formats can round-trip on
// Linux: the data fork is the file itself; the resource fork is kept in the
// extended attribute kResourceForkAttribute, or, when it does not fit
// there (ext4 refuses values over about 4 KB) or the file system keeps no
// attributes, in an AppleDouble sidecar "._name" beside the file. A file
// without a resource fork has an empty one.
//
// Open a fork, Read or Write at its mark, ask or set its Size, then Close
// (the destructor closes too, logging a failure it cannot report). Every
// failure raises OSError with the classic file-system code.
#pragma once

#include "platform/file_descriptor.h"

#include "core/finder_info.h"
#include "system/file_ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Utilities {

// Fork permissions.
inline constexpr int8_t fsCurPerm = 0;  // read and write where allowed, else read
inline constexpr int8_t fsRdPerm = 1;
inline constexpr int8_t fsWrPerm = 2;
inline constexpr int8_t fsRdWrPerm = 3;
inline constexpr int8_t fsRdWrShPerm = 4;

// The largest resource fork: the format's offsets reach 16 MB.
inline constexpr size_t kMaximumResourceForkSize = 16 * 1024 * 1024;

class Fork {
public:
    Fork(int8_t permission, bool resourceFork, const FileRef& file);
    ~Fork();
    Fork(const Fork&) = delete;
    Fork& operator=(const Fork&) = delete;

    // Writes all the bytes at the mark, which moves past them.
    void Write(std::string_view bytes);
    // The fork's length from its start; a mark beyond it moves to its end.
    void SetSize(int64_t size);
    int64_t Size();
    // Reads exactly count bytes at the mark; fewer left is OSError -39 (the
    // mark then stands at the end).
    void Read(void* buffer, size_t count);
    // Stores a changed resource fork and closes; raises when the fork
    // cannot be stored. Later calls do nothing.
    void Close();

private:
    void CheckWritable() const;

    std::string mPath;
    bool mResourceFork;
    bool mWritable = false;
    bool mClosed = false;
    platform::FileDescriptor mDescriptor;  // the data fork
    std::string mResourceBytes;    // the resource fork, stored at Close
    uint64_t mMark = 0;
    bool mResourceChanged = false;
};

// The file's resource fork; empty when it has none.
std::string ReadResourceFork(const FileRef& file);
// The size of the file's resource fork, as ReadResourceFork would read it,
// without reading a fork kept as an attribute.
size_t ResourceForkSize(const FileRef& file);
// The same for the file at a path that the caller has just checked to be
// the file (GetCatalogInfoAndPath), so that one call checks the item once.
size_t ResourceForkSizeAt(const std::string& path);
// Stores the file's resource fork (an empty one removes it); raises OSError
// when it cannot be stored, or -48 when a file that is not a sidecar of
// ours has the sidecar's name.
void WriteResourceFork(const FileRef& file, std::string_view bytes);

}  // namespace Utilities
