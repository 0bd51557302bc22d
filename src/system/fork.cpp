/*
 * Reads and writes a file's forks, either through a Fork object or, for a whole resource fork,
 * through free functions. Data-fork calls go straight to a descriptor, whose own offset is the
 * mark; a resource fork is loaded into memory by the constructor, edited there at mMark, and
 * stored by Close if it changed. Reading asks for the attribute first and turns to the sidecar
 * only when there is none. Writing therefore also removes the copy it did not write, or an old
 * fork could come back.
 */
#include "system/fork.h"

#include "system/apple_double.h"
#include "system/file_ref_internal.h"
#include "system/file_status.h"
#include "platform/atomic_file.h"
#include "platform/xattr.h"

#include "core/exception_logging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Utilities {

namespace {

constexpr int32_t kFileBoundsStatus = -1309;  // fileBoundsErr
// A sidecar holds the fork and a few entries of bookkeeping.
constexpr size_t kMaximumSidecarSize = kMaximumResourceForkSize + 4096;

bool IsLink(const std::string& path)
{
    detail::ItemStatus status;
    return detail::ReadItemStatus(path, status) == 0 && status.IsLink();
}

bool MeansNoAttribute(int error, const std::string& path)
{
    // EPERM means "no attribute" only for a link, which cannot carry user attributes on Linux; for
    // other items it stays a real refusal.
    return error == ENODATA || platform::IsAttributeUnsupported(error) || (error == EPERM && IsLink(path));
}

// The sidecar's bytes; raises when it cannot be read or is too large to be
// one of ours.
std::string ReadSidecar(const std::string& sidecar)
{
    // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a FIFO with the sidecar's name
    // from blocking the open.
    const platform::FileDescriptor descriptor(::open(sidecar.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!descriptor) ThrowFileError(errno, sidecar);
    std::string bytes;
    char piece[64 * 1024];
    for (;;) {
        ssize_t count = ::read(descriptor.get(), piece, sizeof piece);
        if (count < 0) {
            if (errno == EINTR) continue;
            ThrowFileError(errno, sidecar);
        }
        if (count == 0) break;
        // Tested before the append, so the string never grows past the limit even if the file
        // grows while it is read.
        if (bytes.size() + static_cast<size_t>(count) > kMaximumSidecarSize) ThrowFileStatus(kFileBoundsStatus);
        bytes.append(piece, static_cast<size_t>(count));
    }
    return bytes;
}

void WriteAll(const platform::FileDescriptor& descriptor, std::string_view bytes)
{
    if (const std::error_code error = platform::WriteAll(descriptor.get(), bytes)) ThrowFileError(error.value());
}

// The fork kept in the item's sidecar, for an item whose attribute said
// there is none there (`error`).
std::string SidecarResourceFork(const std::string& path, int error)
{
    // Only a missing attribute leads to the sidecar; any other error is raised, so an unreadable
    // fork is not taken for an absent one.
    if (!MeansNoAttribute(error, path)) ThrowFileError(error, path);
    const std::string sidecar = AppleDoublePath(path);
    if (!IsAppleDoubleFile(sidecar)) return {};
    // A damaged sidecar is not a fork to work on: it is reported, not
    // mistaken for an empty fork that the next write would replace.
    std::optional<std::string> fork = ParseAppleDoubleResourceFork(ReadSidecar(sidecar));
    if (!fork) ThrowFileStatus(kMapReadStatus);
    return std::move(*fork);
}

std::string ReadResourceForkAt(const std::string& path)
{
    std::string bytes;
    const int error = platform::ReadExtendedAttribute(path, kResourceForkAttribute, bytes);
    if (error == 0) return bytes;
    return SidecarResourceFork(path, error);
}

void RemoveOurSidecar(const std::string& path)
{
    const std::string sidecar = AppleDoublePath(path);
    // A file that is not AppleDouble stays untouched. ENOENT is accepted because the sidecar may
    // vanish between the check and the unlink, which is the wanted result anyway.
    if (IsAppleDoubleFile(sidecar) && ::unlink(sidecar.c_str()) != 0 && errno != ENOENT) ThrowFileError(errno, sidecar);
}

void WriteResourceForkAt(const std::string& path, std::string_view bytes)
{
    if (bytes.size() > kMaximumResourceForkSize) ThrowFileStatus(kFileBoundsStatus);
    // An empty fork is stored as no fork, so both places are cleared.
    if (bytes.empty()) {
        const int error = platform::RemoveExtendedAttribute(path, kResourceForkAttribute);
        if (error != 0 && !MeansNoAttribute(error, path)) ThrowFileError(error, path);
        RemoveOurSidecar(path);
        return;
    }
    const int error = platform::WriteExtendedAttribute(path, kResourceForkAttribute, bytes);
    // The old sidecar goes only after the attribute is stored, so a failed write does not cost the
    // earlier fork.
    if (error == 0) {
        RemoveOurSidecar(path);
        return;
    }
    // These errors say that the value does not fit, and together with unsupported attributes they
    // lead to the sidecar. Anything else, such as EACCES, is raised.
    const bool tooLarge = error == ENOSPC || error == E2BIG || error == ERANGE;
    if (!tooLarge && !platform::IsAttributeUnsupported(error)) ThrowFileError(error, path);
    const std::string sidecar = AppleDoublePath(path);
    detail::ItemStatus status;
    if (detail::ReadItemStatus(sidecar, status) == 0 && !IsAppleDoubleFile(sidecar)) {
        ThrowFileStatus(kDuplicateNameStatus);  // someone's own file has the sidecar's name
    }
    // The sidecar also carries the item's Finder information; if that cannot be read, the fork is
    // still stored, without it.
    std::string finderInfo;
    if (platform::ReadExtendedAttribute(path, kFinderInfoAttribute, finderInfo) != 0) finderInfo.clear();
    // A sidecar that is a link is replaced, never written through.
    if (const std::error_code failed = platform::ReplaceFileAtomically(sidecar, MakeAppleDouble(finderInfo, bytes))) {
        ThrowFileError(failed.value(), sidecar);
    }
    // An older, smaller fork kept as the attribute would otherwise be read first.
    const int removed = platform::RemoveExtendedAttribute(path, kResourceForkAttribute);
    // The attribute is removed after the sidecar is in place, so the new fork is already on disk.
    // A failure here is raised because the old attribute would hide the new sidecar from readers.
    if (removed != 0 && !MeansNoAttribute(removed, path)) ThrowFileError(removed, path);
}

}  // namespace

namespace {

// The path of a file, from one check of the item; -1302 for a folder.
std::string FilePath(const FileRef& file)
{
    std::string path;
    if (file.GetCatalogInfoAndPath(path).isFolder) ThrowFileStatus(kNotAFileStatus);
    return path;
}

}  // namespace

std::string ReadResourceFork(const FileRef& file)
{
    return ReadResourceForkAt(FilePath(file));
}

size_t ResourceForkSize(const FileRef& file)
{
    return ResourceForkSizeAt(FilePath(file));
}

size_t ResourceForkSizeAt(const std::string& path)
{
    size_t size = 0;
    const int error = platform::ExtendedAttributeSize(path, kResourceForkAttribute, size);
    if (error == 0) return size;
    // With no attribute, the whole sidecar is read and parsed just to learn the size, so a damaged
    // one raises here too.
    return SidecarResourceFork(path, error).size();
}

void WriteResourceFork(const FileRef& file, std::string_view bytes)
{
    WriteResourceForkAt(FilePath(file), bytes);
}

Fork::Fork(int8_t permission, bool resourceFork, const FileRef& file)
    : mPath(FilePath(file)), mResourceFork(resourceFork)
{
    const bool readOnly = permission == fsRdPerm;
    if (mResourceFork) {
        mResourceBytes = ReadResourceForkAt(mPath);
        mWritable = !readOnly && ::access(mPath.c_str(), W_OK) == 0;
        // When writing was asked for, mWritable is false only if access has just failed, so errno
        // still holds its reason. fsCurPerm accepts the refusal and goes on read-only.
        if (!readOnly && permission != fsCurPerm && !mWritable) ThrowFileError(errno, mPath);
        return;
    }
    // Not following a link, and not blocking on a FIFO put in the file's place.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // Every permission but fsRdPerm opens for both directions, so a fork opened with fsWrPerm can
    // also be read.
    mDescriptor.reset(::open(mPath.c_str(), (readOnly ? O_RDONLY : O_RDWR) | kFlags));
    if (mDescriptor) {
        mWritable = !readOnly;
    } else if (permission == fsCurPerm && (errno == EACCES || errno == EROFS)) {
        // The current permission: read where write is refused.
        mDescriptor.reset(::open(mPath.c_str(), O_RDONLY | kFlags));
    }
    if (!mDescriptor) ThrowFileError(errno, mPath);
    struct stat info {};
    detail::ItemStatus status;
    // The path was checked before the open, and another item may have taken its place since. The
    // descriptor, the item now at the path and the caller's FileRef must all agree; a mismatch is
    // reported as -43, and a matching item that is not a regular file as -1302.
    const bool same = ::fstat(mDescriptor.get(), &info) == 0 && detail::ReadItemStatus(mPath, status) == 0 &&
                      status.identity.device == info.st_dev && status.identity.inode == info.st_ino &&
                      status.identity == file.GetIdentity();
    if (!same || !S_ISREG(info.st_mode)) ThrowFileStatus(same ? kNotAFileStatus : kFileNotFoundStatus);
    ::fcntl(mDescriptor.get(), F_SETFL, ::fcntl(mDescriptor.get(), F_GETFL) & ~O_NONBLOCK);
}

Fork::~Fork()
{
    try {
        // Close can raise while storing the resource fork, and an exception leaving a destructor
        // would end the program.
        Close();
    } catch (...) {
        LogCurrentException();
    }
}

void Fork::CheckWritable() const
{
    if (mClosed || !mWritable) ThrowFileStatus(kWritePermissionStatus);
}

void Fork::Write(std::string_view bytes)
{
    CheckWritable();
    if (!mResourceFork) {
        WriteAll(mDescriptor, bytes);
        return;
    }
    // The first test keeps the subtraction from wrapping, and subtracting avoids an overflowing
    // sum. With the mark at 16777210, 6 bytes still fit the limit of 16777216 and 7 raise.
    if (mMark > kMaximumResourceForkSize || bytes.size() > kMaximumResourceForkSize - mMark) {
        ThrowFileStatus(kFileBoundsStatus);
    }
    const size_t end = static_cast<size_t>(mMark) + bytes.size();
    // Grows only: 3 bytes written at mark 4 of a 10-byte fork replace bytes 4 to 6 and leave the
    // size at 10.
    if (end > mResourceBytes.size()) mResourceBytes.resize(end, '\0');
    std::memcpy(mResourceBytes.data() + mMark, bytes.data(), bytes.size());
    mMark = end;
    mResourceChanged = true;
}

void Fork::SetSize(int64_t size)
{
    CheckWritable();
    if (size < 0) ThrowFileStatus(-40);  // posErr
    if (!mResourceFork) {
        if (::ftruncate(mDescriptor.get(), size) != 0) ThrowFileError(errno, mPath);
        // ftruncate leaves the offset where it was, and a later write there would leave a gap of
        // zeros. Cutting a 100-byte fork to 50 with the mark at 80 moves the mark to 50.
        const off_t mark = ::lseek(mDescriptor.get(), 0, SEEK_CUR);
        if (mark > size && ::lseek(mDescriptor.get(), size, SEEK_SET) < 0) ThrowFileError(errno, mPath);
        return;
    }
    if (static_cast<uint64_t>(size) > kMaximumResourceForkSize) ThrowFileStatus(kFileBoundsStatus);
    mResourceBytes.resize(static_cast<size_t>(size), '\0');
    // Keeps the mark within the bytes, which Read relies on when it adds mMark to the data
    // pointer.
    mMark = std::min<uint64_t>(mMark, mResourceBytes.size());
    mResourceChanged = true;
}

int64_t Fork::Size()
{
    if (mClosed) ThrowFileStatus(-38);  // fnOpnErr
    if (mResourceFork) return static_cast<int64_t>(mResourceBytes.size());
    struct stat info {};
    if (::fstat(mDescriptor.get(), &info) != 0) ThrowFileError(errno, mPath);
    return info.st_size;
}

void Fork::Read(void* buffer, size_t count)
{
    if (mClosed) ThrowFileStatus(-38);  // fnOpnErr
    auto* destination = static_cast<char*>(buffer);
    if (mResourceFork) {
        // Asking for 5 bytes at mark 8 of a 10-byte fork copies 2, moves the mark to 10 and then
        // raises -39, so the buffer is partly filled.
        const size_t available = mResourceBytes.size() - std::min<uint64_t>(mMark, mResourceBytes.size());
        const size_t taken = std::min(count, available);
        std::memcpy(destination, mResourceBytes.data() + mMark, taken);
        mMark += taken;
        if (taken < count) ThrowFileStatus(kEndOfFileStatus);
        return;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t got = ::read(mDescriptor.get(), destination + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowFileError(errno, mPath);
        }
        // A short read just continues the loop; only 0 means the end of the file. Bytes read
        // before it stay in the buffer.
        if (got == 0) ThrowFileStatus(kEndOfFileStatus);
        done += static_cast<size_t>(got);
    }
}

void Fork::Close()
{
    if (mClosed) return;
    // Set before the store, so that if the store raises, the destructor's own Close does not try
    // it again.
    mClosed = true;
    mDescriptor.reset();
    // An unchanged fork is not rewritten. One cut to size 0 is passed on empty, which removes the
    // stored fork.
    if (mResourceFork && mResourceChanged) WriteResourceForkAt(mPath, mResourceBytes);
}

}  // namespace Utilities
