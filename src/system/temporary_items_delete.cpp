// Deleting an item with everything in it, never following a symbolic link
// and never leaving the item's file system: a link inside is removed as a
// link, and a folder on which another file system is mounted stays.
#include "system/temporary_items.h"

#include "system/file_ref_internal.h"
#include "system/local_files_status.h"
#include "platform/file_descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Utilities {

namespace {

constexpr int32_t kParamErr = -50;

// The names in an open folder, read before anything in it is deleted.
int ListFolder(int folder, std::vector<std::string>& names)
{
    platform::FileDescriptor listing(::dup(folder));
    if (!listing) return errno;
    // The stream owns the descriptor once it is made.
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(listing.get()), ::closedir);
    if (!stream) return errno;
    listing.release();
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
        errno = 0;
    }
    return errno;
}

// Opens a folder entry that must still be the folder examined, not a link
// put in its place; gives its owner the rights needed to empty it.
platform::FileDescriptor OpenFolderToEmpty(int parent, const char* name, const struct stat& status)
{
    platform::FileDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder && (status.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(folder.get(), (status.st_mode & 07777) | S_IRWXU);
    return folder;
}

// Deletes what the open folder holds, depth first: 0 or an errno value.
int DeleteFolderContents(int folder, dev_t device)
{
    std::vector<std::string> names;
    if (int error = ListFolder(folder, names); error != 0) return error;
    for (const std::string& name : names) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone meanwhile
            return errno;
        }
        if (S_ISDIR(status.st_mode)) {
            if (status.st_dev != device) return EXDEV;
            const platform::FileDescriptor child = OpenFolderToEmpty(folder, name.c_str(), status);
            if (!child) return errno;
            if (const int error = DeleteFolderContents(child.get(), device); error != 0) return error;
            if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return errno;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            return errno;
        }
    }
    return 0;
}

// 0, or an errno value.
int DeleteItemAt(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno;
    if (!S_ISDIR(status.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : errno;
    const std::string folderPath = detail::FolderOfItemPath(path);
    const std::string name = detail::NameOfItemPath(path);
    const platform::FileDescriptor parent(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) return errno;
    const platform::FileDescriptor folder = OpenFolderToEmpty(parent.get(), name.c_str(), status);
    if (!folder) return errno;
    if (const int error = DeleteFolderContents(folder.get(), status.st_dev); error != 0) return error;
    return ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

int32_t DeleteObjectRecursively(const FileRef* item)
{
    if (item == nullptr) return kParamErr;
    std::string path;
    try {
        path = item->GetPath();
    } catch (...) {
        return StatusFromCurrentFileException();
    }
    if (DeleteItemAt(path) == 0) return 0;
    // Last resort: the path itself, as a file (a folder that could not be
    // emptied stays).
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

}  // namespace Utilities
