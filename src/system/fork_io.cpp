// The table of open forks behind the reference numbers. A data fork is an
// open descriptor read and written at the entry's own mark; a resource fork
// is held in memory from opening to closing, like Utilities::Fork holds it.
#include "system/fork_io.h"

#include "system/file_ref_internal.h"
#include "system/file_status.h"
#include "system/fork.h"
#include "system/local_files_status.h"
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace {

constexpr OSErr kNoErr = 0;
constexpr OSErr kEofErr = -39;
constexpr OSErr kPosErr = -40;
constexpr OSErr kTooManyFilesErr = -42;  // tmfoErr
constexpr OSErr kRefNumErr = -51;        // rfNumErr
constexpr OSErr kWritePermErr = -61;     // wrPermErr
constexpr OSErr kFileBoundsErr = -1309;  // fileBoundsErr

struct OpenFork {
    std::string path;
    bool resourceFork = false;
    bool writable = false;
    platform::FileDescriptor descriptor;  // the data fork
    std::string resourceBytes;  // the resource fork, stored at closing when changed
    bool resourceChanged = false;
    uint64_t mark = 0;
    // A data fork opened for reading only: its size when last read (-1:
    // not known), and whether the last read stopped at the end. While the
    // mark is short of that size and no read has found the end, the fork
    // is not at its end and its status need not be read again.
    int64_t knownSize = -1;
    bool readReachedEnd = false;
};

std::map<FSIORefNum, OpenFork>& OpenForks()
{
    static std::map<FSIORefNum, OpenFork> forks;
    return forks;
}

using Utilities::StatusFromCurrentFileException;
using Utilities::StatusFromErrno;

OpenFork* Find(FSIORefNum refNum)
{
    auto found = OpenForks().find(refNum);
    return found == OpenForks().end() ? nullptr : &found->second;
}

// The lowest reference number not in use, or 0 when all are.
FSIORefNum FreeRefNum()
{
    FSIORefNum candidate = 1;
    for (const auto& [refNum, fork] : OpenForks()) {
        if (refNum != candidate) break;
        if (candidate == std::numeric_limits<FSIORefNum>::max()) return 0;
        ++candidate;
    }
    return candidate;
}

// The status of the item an open descriptor stands for, read from the
// descriptor itself: the item opened is the one the reference names exactly
// when their identities (device, inode, birth time) are equal, whatever has
// since taken its path.
bool ReadOpenedStatus(int descriptor, Utilities::detail::ItemStatus& status)
{
    struct statx info {};
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
    status.identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    status.identity.inode = info.stx_ino;
    const bool born = (info.stx_mask & STATX_BTIME) != 0;
    status.identity.birthSeconds = born ? info.stx_btime.tv_sec : 0;
    status.identity.birthNanoseconds = born ? info.stx_btime.tv_nsec : 0;
    status.mode = info.stx_mode;
    status.size = info.stx_size;
    status.modificationSeconds = info.stx_mtime.tv_sec;
    return true;
}

// Opens the data fork of the item the reference names, never through a link
// and never blocking on a FIFO that took the file's place.
OSErr OpenDataFork(const Utilities::FileRef& item, int8_t permission, OpenFork& fork)
{
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const bool readOnly = permission == Utilities::fsRdPerm;
    platform::FileDescriptor descriptor(::open(fork.path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | kFlags));
    fork.writable = descriptor && !readOnly;
    if (!descriptor && permission == Utilities::fsCurPerm && (errno == EACCES || errno == EROFS)) {
        descriptor.reset(::open(fork.path.c_str(), O_RDONLY | kFlags));
    }
    if (!descriptor) return StatusFromErrno(errno);
    Utilities::detail::ItemStatus opened;
    const bool same = ReadOpenedStatus(descriptor.get(), opened) && opened.identity == item.GetIdentity();
    if (!same || !opened.IsRegularFile()) {
        return static_cast<OSErr>(same ? Utilities::kNotAFileStatus : Utilities::kFileNotFoundStatus);
    }
    // The status flags hold nothing but O_NONBLOCK, which reads and writes
    // of the open file must not keep.
    ::fcntl(descriptor.get(), F_SETFL, 0);
    fork.descriptor = std::move(descriptor);
    if (!fork.writable) fork.knownSize = static_cast<int64_t>(opened.size);
    return kNoErr;
}

OSErr OpenResourceFork(const Utilities::FileRef& item, int8_t permission, OpenFork& fork)
{
    try {
        fork.resourceBytes = Utilities::ReadResourceFork(item);
    } catch (...) {
        return StatusFromCurrentFileException();
    }
    const bool readOnly = permission == Utilities::fsRdPerm;
    fork.writable = !readOnly && ::access(fork.path.c_str(), W_OK) == 0;
    if (!readOnly && permission != Utilities::fsCurPerm && !fork.writable) return StatusFromErrno(errno);
    return kNoErr;
}

int64_t SizeOf(OpenFork& fork, OSErr& status)
{
    status = kNoErr;
    if (fork.resourceFork) return static_cast<int64_t>(fork.resourceBytes.size());
    struct stat info {};
    if (::fstat(fork.descriptor.get(), &info) != 0) {
        status = StatusFromErrno(errno);
        return 0;
    }
    if (!fork.writable) fork.knownSize = info.st_size;
    return info.st_size;
}

// The position that a mode and an offset name, or a status.
OSErr ResolvePosition(OpenFork& fork, uint16_t positionMode, int64_t offset, int64_t& position)
{
    int64_t base = 0;
    switch (positionMode) {
    case fsAtMark: position = static_cast<int64_t>(fork.mark); return kNoErr;
    case fsFromStart: base = 0; break;
    case fsFromLEOF: {
        OSErr status;
        base = SizeOf(fork, status);
        if (status != kNoErr) return status;
        break;
    }
    case fsFromMark: base = static_cast<int64_t>(fork.mark); break;
    default: return -50;  // paramErr
    }
    if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) return kPosErr;
    position = base + offset;
    return position < 0 ? kPosErr : kNoErr;
}

OSErr StoreResourceFork(OpenFork& fork)
{
    if (!fork.resourceChanged) return kNoErr;
    try {
        Utilities::WriteResourceFork(Utilities::FileRef(fork.path, false), fork.resourceBytes);
        fork.resourceChanged = false;
        return kNoErr;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

}  // namespace

OSErr openFork(const Utilities::FileRef& item, bool resourceFork, int8_t permission, FSIORefNum& refNum)
{
    OpenFork fork;
    fork.resourceFork = resourceFork;
    try {
        if (item.GetCatalogInfoAndPath(fork.path).isFolder) return static_cast<OSErr>(Utilities::kNotAFileStatus);
    } catch (...) {
        return StatusFromCurrentFileException();
    }
    const FSIORefNum free = FreeRefNum();
    if (free == 0) return kTooManyFilesErr;
    const OSErr status = resourceFork ? OpenResourceFork(item, permission, fork) : OpenDataFork(item, permission, fork);
    if (status != kNoErr) return status;
    OpenForks().emplace(free, std::move(fork));
    refNum = free;
    return kNoErr;
}

OSErr closeFork(FSIORefNum refNum)
{
    OpenFork* fork = Find(refNum);
    if (fork == nullptr) return kRefNumErr;
    OSErr status = kNoErr;
    if (fork->resourceFork) {
        status = StoreResourceFork(*fork);
    } else if (const std::error_code error = fork->descriptor.close()) {
        status = StatusFromErrno(error.value());
    }
    OpenForks().erase(refNum);
    return status;
}

OSErr readFork(FSIORefNum refNum, uint64_t& count, void* buffer)
{
    OpenFork* fork = Find(refNum);
    if (fork == nullptr) {
        count = 0;
        return kRefNumErr;
    }
    const uint64_t wanted = count;
    auto* destination = static_cast<char*>(buffer);
    uint64_t done = 0;
    if (fork->resourceFork) {
        const uint64_t available = fork->resourceBytes.size() - std::min<uint64_t>(fork->mark, fork->resourceBytes.size());
        done = std::min(wanted, available);
        if (done > 0) std::memcpy(destination, fork->resourceBytes.data() + fork->mark, done);
    } else {
        while (done < wanted) {
            const ssize_t got = ::pread(fork->descriptor.get(), destination + done, wanted - done,
                                        static_cast<off_t>(fork->mark + done));
            if (got < 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                fork->mark += done;
                count = done;
                return StatusFromErrno(error);
            }
            if (got == 0) break;
            done += static_cast<uint64_t>(got);
        }
        fork->readReachedEnd = done < wanted;
    }
    fork->mark += done;
    count = done;
    return done < wanted ? kEofErr : kNoErr;
}

OSErr writeFork(FSIORefNum refNum, uint64_t& count, const void* buffer)
{
    OpenFork* fork = Find(refNum);
    const uint64_t offered = count;
    count = 0;
    if (fork == nullptr) return kRefNumErr;
    if (!fork->writable) return kWritePermErr;
    const auto* source = static_cast<const char*>(buffer);
    if (fork->resourceFork) {
        if (fork->mark > Utilities::kMaximumResourceForkSize ||
            offered > Utilities::kMaximumResourceForkSize - fork->mark) {
            return kFileBoundsErr;
        }
        const size_t end = static_cast<size_t>(fork->mark + offered);
        if (end > fork->resourceBytes.size()) fork->resourceBytes.resize(end, '\0');
        if (offered > 0) std::memcpy(fork->resourceBytes.data() + fork->mark, source, offered);
        fork->resourceChanged = true;
        fork->mark = end;
        count = offered;
        return kNoErr;
    }
    uint64_t done = 0;
    while (done < offered) {
        const ssize_t written =
            ::pwrite(fork->descriptor.get(), source + done, offered - done, static_cast<off_t>(fork->mark + done));
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            fork->mark += done;
            count = done;
            return StatusFromErrno(error);
        }
        done += static_cast<uint64_t>(written);
    }
    fork->mark += done;
    count = done;
    return kNoErr;
}

OSErr setForkSize(FSIORefNum refNum, uint16_t positionMode, int64_t offset)
{
    OpenFork* fork = Find(refNum);
    if (fork == nullptr) return kRefNumErr;
    if (!fork->writable) return kWritePermErr;
    int64_t size = 0;
    if (OSErr status = ResolvePosition(*fork, positionMode, offset, size); status != kNoErr) return status;
    if (fork->resourceFork) {
        if (static_cast<uint64_t>(size) > Utilities::kMaximumResourceForkSize) return kFileBoundsErr;
        fork->resourceBytes.resize(static_cast<size_t>(size), '\0');
        fork->resourceChanged = true;
    } else if (::ftruncate(fork->descriptor.get(), size) != 0) {
        return StatusFromErrno(errno);
    }
    fork->mark = std::min(fork->mark, static_cast<uint64_t>(size));
    return kNoErr;
}

OSErr setForkPosition(FSIORefNum refNum, uint16_t positionMode, int64_t offset)
{
    OpenFork* fork = Find(refNum);
    if (fork == nullptr) return kRefNumErr;
    int64_t position = 0;
    if (OSErr status = ResolvePosition(*fork, positionMode, offset, position); status != kNoErr) return status;
    OSErr status;
    const int64_t size = SizeOf(*fork, status);
    if (status != kNoErr) return status;
    if (position > size) {
        fork->mark = static_cast<uint64_t>(size);
        return kEofErr;
    }
    fork->mark = static_cast<uint64_t>(position);
    return kNoErr;
}

OSErr getForkSize(FSIORefNum refNum, int64_t& size)
{
    OpenFork* fork = Find(refNum);
    if (fork == nullptr) return kRefNumErr;
    OSErr status;
    const int64_t known = SizeOf(*fork, status);
    if (status == kNoErr) size = known;
    return status;
}

OSErr getForkSizes(const Utilities::FileRef& item, uint64_t& dataForkSize, uint64_t& resourceForkSize)
{
    try {
        std::string path;
        const Utilities::CatalogInfo info = item.GetCatalogInfoAndPath(path);
        return getForkSizes(info, path, dataForkSize, resourceForkSize);
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

OSErr getForkSizes(const Utilities::CatalogInfo& info, const std::string& path, uint64_t& dataForkSize,
                   uint64_t& resourceForkSize)
{
    try {
        const uint64_t resourceSize = info.isFolder ? 0 : Utilities::ResourceForkSizeAt(path);
        dataForkSize = info.isFolder ? 0 : info.dataLength;
        resourceForkSize = resourceSize;
        return kNoErr;
    } catch (...) {
        return StatusFromCurrentFileException();
    }
}

bool isForkAtEnd(FSIORefNum refNum)
{
    OpenFork* fork = Find(refNum);
    if (fork == nullptr) return true;
    if (!fork->resourceFork && !fork->readReachedEnd && fork->knownSize >= 0 &&
        fork->mark < static_cast<uint64_t>(fork->knownSize))
        return false;
    OSErr status;
    const int64_t size = SizeOf(*fork, status);
    return status != kNoErr || fork->mark == static_cast<uint64_t>(size);
}
