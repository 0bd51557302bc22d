// Changes to an item: a new name, the Trash, and the safe replacement of a
// file by a newly written one.
#include "system/file_ref.h"

#include "system/apple_double.h"
#include "system/file_ref_internal.h"
#include "system/file_status.h"
#include "system/trash.h"
#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Utilities {

namespace {

bool IsItem(const std::string& path, const FileIdentity& identity)
{
    detail::ItemStatus status;
    return detail::ReadItemStatus(path, status) == 0 && status.identity == identity;
}

bool Exists(const std::string& path)
{
    detail::ItemStatus status;
    return detail::ReadItemStatus(path, status) == 0;
}

// Gives the file the mode and group of the file it replaces (a shortcut
// list shared with a team stays readable by it) and writes what the kernel
// holds of it to the disk; raises on failure, so that nothing replaces good
// data with data the disk may not have.
void PrepareReplacement(const std::string& path, const std::string& replacedPath)
{
    const platform::FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!descriptor) ThrowFileError(errno, path);
    struct stat replaced {};
    if (::lstat(replacedPath.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        if (const std::error_code error = platform::TakeModeOfReplacedFile(descriptor.get(), replaced))
            ThrowFileError(error.value(), path);
    }
    if (::fsync(descriptor.get()) != 0) ThrowFileError(errno, path);
}

// Makes a change of the folder's entries durable; best effort, the change
// itself has been made.
void SyncFolder(const std::string& folder)
{
    const platform::FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor) (void)::fsync(descriptor.get());
}

}  // namespace

void FileRef::Rename(const std::string& newName)
{
    CheckItemName(newName);
    const detail::ItemStatus status = Locate();
    const std::string target = detail::JoinItemPath(detail::FolderOfItemPath(mPath), newName);
    if (target == mPath) return;
    if (::renameat2(AT_FDCWD, mPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST && !IsItem(target, mIdentity)) ThrowFileStatus(kDuplicateNameStatus);
        if (error != EEXIST && error != EINVAL && error != ENOSYS) ThrowFileError(error, mPath);
        // The file system cannot refuse to replace (EINVAL), or finds the
        // item itself under the new spelling (a volume that ignores case):
        // rename only when no other item has the name.
        if (Exists(target) && !IsItem(target, mIdentity)) ThrowFileStatus(kDuplicateNameStatus);
        if (std::rename(mPath.c_str(), target.c_str()) != 0) ThrowFileError(errno, mPath);
    }
    if (!status.IsFolder()) CarryAppleDoubleSidecar(mPath, target);
    mPath = target;
}

void FileRef::MoveToTrash()
{
    const detail::ItemStatus status = Locate();
    MoveItemToTrash(mPath);
    // A resource-fork sidecar goes along, so that it cannot attach itself
    // to a later file of the same name.
    const std::string sidecar = AppleDoublePath(mPath);
    if (!status.IsFolder() && IsAppleDoubleFile(sidecar)) (void)TryMoveItemToTrash(sidecar);
}

void FileRef::ReplaceWith(FileRef& replacement)
{
    Locate();
    const detail::ItemStatus replacing = replacement.Locate();
    if (SameFSRef(*this, replacement)) return;
    if (replacing.IsRegularFile()) PrepareReplacement(replacement.mPath, mPath);
    // One rename: whoever looks at the path sees the old item or the new
    // one, never a missing or half-written file.
    if (std::rename(replacement.mPath.c_str(), mPath.c_str()) != 0) ThrowFileError(errno, mPath);
    CarryAppleDoubleSidecar(replacement.mPath, mPath);
    SyncFolder(detail::FolderOfItemPath(mPath));
    FileRef result(mPath, replacing.identity);
    result.ResolveAliasFile();
    *this = result;
    replacement = result;
}

}  // namespace Utilities
