// Deleting an item with everything in it, never following a symbolic link
// and never leaving the item's file system: a link inside is removed as a
// link, and a folder on which another file system is mounted stays.
#include "system/temporary_items.h"

#include "system/file_ref_internal.h"
#include "system/local_files_status.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace Utilities {

namespace {

constexpr int32_t kParamErr = -50;

// The names in an open folder, read before anything in it is deleted.
int ListFolder(int folder, std::vector<std::string>& names)
{
    const int listing = ::dup(folder);
    if (listing < 0) return errno;
    DIR* stream = ::fdopendir(listing);
    if (stream == nullptr) {
        const int error = errno;
        ::close(listing);
        return error;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
        errno = 0;
    }
    const int error = errno;
    ::closedir(stream);
    return error;
}

// Opens a folder entry that must still be the folder examined, not a link
// put in its place; gives its owner the rights needed to empty it.
int OpenFolderToEmpty(int parent, const char* name, const struct stat& status)
{
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return -1;
    if ((status.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(folder, (status.st_mode & 07777) | S_IRWXU);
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
            const int child = OpenFolderToEmpty(folder, name.c_str(), status);
            if (child < 0) return errno;
            const int error = DeleteFolderContents(child, device);
            ::close(child);
            if (error != 0) return error;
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
    const int parent = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return errno;
    int error = 0;
    const int folder = OpenFolderToEmpty(parent, name.c_str(), status);
    if (folder < 0) {
        error = errno;
    } else {
        error = DeleteFolderContents(folder, status.st_dev);
        ::close(folder);
        if (error == 0 && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) error = errno;
    }
    ::close(parent);
    return error;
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
