/*
 * Names items by a path plus an identity and checks the two against each other before answering a
 * question about the item. Paths given from outside become item paths, with the folder part real
 * and the last name left as it is, even when it is a link. The constructors then read the identity
 * and may follow links. Later queries go through Locate, which reads the file system anew on each
 * call. The helpers in detail return 0 or an errno value, which the callers turn into exceptions
 * or a quiet end.
 */
#include "system/file_ref.h"

#include "system/file_ref_internal.h"
#include "system/file_status.h"
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace Utilities {

namespace detail {

// Describes a link itself, not its target. On failure the errno value is returned and status is
// left untouched.
int ReadItemStatus(const std::string& path, ItemStatus& status)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return errno;
    }
    status.identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    status.identity.inode = info.stx_ino;
    if (info.stx_mask & STATX_BTIME) {
        // The birth time tells a new item apart from a deleted one whose
        // inode number the file system gave out again.
        status.identity.birthSeconds = info.stx_btime.tv_sec;
        status.identity.birthNanoseconds = info.stx_btime.tv_nsec;
    } else {
        status.identity.birthSeconds = 0;
        status.identity.birthNanoseconds = 0;
    }
    status.mode = info.stx_mode;
    status.size = info.stx_size;
    status.modificationSeconds = info.stx_mtime.tv_sec;
    return 0;
}

// Expects an absolute path without a trailing slash: "/a/b" gives "/a", while "/a" and "/" both
// give "/".
std::string FolderOfItemPath(const std::string& itemPath)
{
    const size_t slash = itemPath.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return itemPath.substr(0, slash);
}

std::string NameOfItemPath(const std::string& itemPath)
{
    if (itemPath == "/") return "/";
    const size_t slash = itemPath.rfind('/');
    return slash == std::string::npos ? itemPath : itemPath.substr(slash + 1);
}

std::string JoinItemPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

namespace {

// The kernel's name for an open descriptor of the item: the same real path
// that realpath builds, in three system calls whatever the depth, where
// realpath asks every component whether it is a link. Nothing when the
// kernel's name cannot be had (no /proc) or cannot be taken as it stands
// (the item was removed meanwhile), and on every failure, so that the
// caller's realpath gives the answer and its error as before.
std::optional<std::string> KernelRealPath(const std::string& path)
{
    static constexpr std::string_view kRemoved = " (deleted)";
    // O_PATH needs no read permission on the item, and without O_NOFOLLOW the open follows a final
    // link, as realpath does.
    const platform::FileDescriptor item(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!item) return std::nullopt;
    const std::string link = "/proc/self/fd/" + std::to_string(item.get());
    std::string real(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), real.data(), real.size());
    // readlink cuts a long result without an error, so a completely filled buffer may hold only
    // part of the path and is not used.
    if (length <= 0 || size_t(length) >= real.size()) return std::nullopt;
    real.resize(size_t(length));
    // A real file name may also end this way; realpath then settles which case it is.
    if (real[0] != '/' || real.ends_with(kRemoved)) return std::nullopt;
    return real;
}

int RealPath(const std::string& path, std::string& real)
{
    if (std::optional<std::string> kernel = KernelRealPath(path)) {
        real = std::move(*kernel);
        return 0;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return errno;
    real = resolved.get();
    return 0;
}

}  // namespace

// Resolves links in the folder part only, so that a link can be named itself. With "/a" a link to
// "/b", "/a/c/" loses its slash, its folder becomes "/b" and the result is "/b/c". The folder must
// exist; whether the item does is left to the caller's status read.
int MakeItemPath(const std::string& path, std::string& itemPath)
{
    // The system calls take C strings, so a path with a NUL inside would be cut there and name
    // another item.
    if (path.empty() || path.find('\0') != std::string::npos) return ENOENT;
    std::string absolute = path;
    if (absolute[0] != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder) == nullptr) return errno;
        absolute = JoinItemPath(folder, absolute);
    }
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    if (absolute == "/") {
        itemPath = "/";
        return 0;
    }
    const std::string name = NameOfItemPath(absolute);
    // These are not names of an item within its folder, so the whole path is resolved instead of
    // being split.
    if (name == "." || name == "..") return RealPath(absolute, itemPath);
    std::string folder;
    if (int error = RealPath(FolderOfItemPath(absolute), folder); error != 0) return error;
    itemPath = JoinItemPath(folder, name);
    return 0;
}

}  // namespace detail

using detail::ItemStatus;

namespace {

// The identity of the item at an item path; raises OSError when there is none.
ItemStatus StatusOrThrow(const std::string& itemPath)
{
    ItemStatus status;
    if (int error = detail::ReadItemStatus(itemPath, status); error != 0) ThrowFileError(error, itemPath);
    return status;
}

std::string ItemPathOrThrow(const std::string& path)
{
    std::string itemPath;
    if (int error = detail::MakeItemPath(path, itemPath); error != 0) ThrowFileError(error, path);
    return itemPath;
}

// Failures of alias resolution that leave the reference on the link itself.
bool EndsResolutionQuietly(int error)
{
    // The target is missing, a path component is not a folder, or there are too many links.
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

// U+FFFD for every byte that does not start a well-formed UTF-8 sequence.
std::string ValidUTF8(const std::string& bytes)
{
    std::string result;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        uint32_t lowest = 0;
        // Bytes 0x80 to 0xC1 and those above 0xF4 match no branch; their length stays 0, which
        // marks them invalid.
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, lowest = 0x10000;
        }
        bool valid = length > 0 && length <= bytes.size() - i;
        if (valid && length > 1) {
            // The shift keeps just the payload bits of the lead byte. For E2 82 AC the mask is
            // 0x0F, which leaves 2, and the two following bytes bring the code to 0x20AC.
            uint32_t code = lead & (0x7F >> length);
            for (size_t k = 1; k < length && valid; ++k) {
                const auto next = static_cast<unsigned char>(bytes[i + k]);
                valid = (next & 0xC0) == 0x80;
                code = code << 6 | (next & 0x3F);
            }
            // The lower bound refuses overlong forms: E0 80 80 decodes to 0, below 0x800.
            // Surrogates and codes above 0x10FFFF are refused too.
            valid = valid && code >= lowest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        }
        if (valid) {
            result.append(bytes, i, length);
            i += length;
        } else {
            result += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid sequence right after a bad byte is still found.
            // A text cut off after E2 82 therefore gives two replacement characters.
            ++i;
        }
    }
    return result;
}

}  // namespace

// Takes both values as given and reads nothing from the file system; the caller vouches that they
// belong together.
FileRef::FileRef(std::string path, const FileIdentity& identity) : mPath(std::move(path)), mIdentity(identity) {}

FileRef::FileRef(const std::string& path, bool resolveAlias) : mPath(ItemPathOrThrow(path))
{
    // Until links are followed, this is the identity of the link itself, matching the path just
    // stored.
    mIdentity = StatusOrThrow(mPath).identity;
    if (resolveAlias) ResolveAliasFile();
}

// A null pointer becomes an empty path, which MakeItemPath refuses with ENOENT.
FileRef::FileRef(const char* path, bool resolveAlias) : FileRef(std::string(path ? path : ""), resolveAlias) {}

FileRef::FileRef(const platform::UrlRef& url, bool resolveAlias)
    : FileRef([&] {
          // A null URL is handled like one that has no file path.
          std::optional<std::string> path = url ? url->filePath() : std::nullopt;
          if (!path) ThrowFileStatus(kFileNotFoundStatus);
          return *path;
      }(),
              resolveAlias)
{
}

FileRef::FileRef(const FileRef& parent, const std::string& name, bool resolveAlias) : mPath(parent.ChildPath(name))
{
    mIdentity = StatusOrThrow(mPath).identity;
    if (resolveAlias) ResolveAliasFile();
}

// Requires the stored identity as well as an item at the path, so a newcomer under the old path
// gives nothing.
std::optional<FileRef> FileRef::TryMake(const FileRef& reference)
{
    ItemStatus status;
    if (detail::ReadItemStatus(reference.mPath, status) != 0) return std::nullopt;
    if (status.identity != reference.mIdentity) return std::nullopt;
    return reference;
}

// Follows one link per pass in a local path. The members change only once something other than a
// link is reached, so each early return or exception leaves the reference as it was.
void FileRef::ResolveAliasFile()
{
    // The kernel's own limit on links in one path; more hops is a loop.
    constexpr int kMaximumLinks = 40;
    std::string current = mPath;
    // Hop 0 is the item itself, so a chain of 40 links still resolves, its target being read at
    // hop 40. A longer one runs out of the loop and leaves the reference unchanged.
    for (int hops = 0; hops <= kMaximumLinks; ++hops) {
        ItemStatus status;
        if (int error = detail::ReadItemStatus(current, status); error != 0) {
            if (EndsResolutionQuietly(error)) return;
            ThrowFileError(error, current);
        }
        if (!status.IsLink()) {
            if (hops > 0) {  // the final target of a link
                mPath = current;
                mIdentity = status.identity;
            }
            return;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            if (EndsResolutionQuietly(errno)) return;
            ThrowFileError(errno, current);
        }
        target.resize(static_cast<size_t>(length));
        if (target.empty()) return;
        // A relative target counts from the folder of the link, not from the current folder: "c/d"
        // read from the link "/a/b" means "/a/c/d".
        if (target[0] != '/') target = detail::JoinItemPath(detail::FolderOfItemPath(current), target);
        std::string next;
        // Links in the target's folder part are resolved here at once; a link in its last name is
        // left for the next pass.
        if (int error = detail::MakeItemPath(target, next); error != 0) {
            if (EndsResolutionQuietly(error)) return;
            ThrowFileError(error, target);
        }
        current = next;
    }
}

// Hands back the status it read, so that callers needing size, kind or times do not read it a
// second time.
ItemStatus FileRef::Locate() const
{
    ItemStatus status = StatusOrThrow(mPath);
    // Something else now has the item's path: the item itself was moved
    // away or deleted.
    if (status.identity != mIdentity) ThrowFileStatus(kFileNotFoundStatus);
    return status;
}

std::string FileRef::ChildPath(const std::string& name) const
{
    // Must come before the join, since a name holding '/' would otherwise lead out of this
    // folder's direct children.
    CheckItemName(name);
    return detail::JoinItemPath(mPath, name);
}

std::string FileRef::GetName() const
{
    // Called for its check alone: the name comes from the stored path, which may be outdated if
    // the item has moved.
    Locate();
    return detail::NameOfItemPath(mPath);
}

std::string FileRef::GetDisplayName() const
{
    return ValidUTF8(GetName());
}

std::string FileRef::GetPath() const
{
    Locate();
    return mPath;
}

platform::UrlRef FileRef::GetCFURL() const
{
    const bool folder = Locate().IsFolder();
    platform::UrlRef url = platform::Url::FromFilePath(mPath, folder);
    if (!url) ThrowFileStatus(kFileNotFoundStatus);
    return url;
}

std::string FileRef::GetURLString() const
{
    return GetCFURL()->text();
}

FileRef FileRef::GetParent() const
{
    Locate();
    // FolderOfItemPath gives "/" for "/", so without this test the root would be its own parent.
    if (mPath == "/") ThrowFileStatus(kFileNotFoundStatus);
    return FileRef(detail::FolderOfItemPath(mPath), true);
}

uint64_t FileRef::GetVolume() const
{
    return Locate().identity.device;
}

uint64_t FileRef::GetNodeID() const
{
    return Locate().identity.inode;
}

namespace {

CatalogInfo CatalogInfoOf(const ItemStatus& status)
{
    CatalogInfo info;
    info.isFolder = status.IsFolder();
    info.volume = status.identity.device;
    info.nodeID = status.identity.inode;
    // Folders and links report a size of their own, which is not file data, so they count as 0.
    info.dataLength = status.IsRegularFile() ? status.size : 0;
    info.modificationTime = status.modificationSeconds;
    return info;
}

}  // namespace

CatalogInfo FileRef::GetCatalogInfo(bool withFinderInfo) const
{
    CatalogInfo info = CatalogInfoOf(Locate());
    if (withFinderInfo) info.finderInfo = ReadFinderInfo();
    return info;
}

CatalogInfo FileRef::GetCatalogInfoAndPath(std::string& path) const
{
    // Comes first so that the caller's path stays unchanged when the check raises.
    const CatalogInfo info = CatalogInfoOf(Locate());
    path = mPath;
    return info;
}

bool FileRef::IsFile() const
{
    // Links, devices and other special items count as files here, not just regular ones.
    return !Locate().IsFolder();
}

// Climbs from the item through its parents, comparing identities rather than path texts. For
// "/a/b/c" and the folder "/a" it compares c, then b, then a, and answers true.
bool FileRef::IsInside(const FileRef& folder) const
{
    const uint64_t volume = folder.GetVolume();
    FileRef current = *this;
    for (;;) {
        // A different volume: the walk up has left the folder's volume.
        if (current.GetVolume() != volume) return false;
        // Tested before the root check, so that the root itself can be the folder asked about.
        if (SameFSRef(current, folder)) return true;
        if (current.mPath == "/") return false;
        current = current.GetParent();
    }
}

int64_t FileRef::GetModificationTime() const
{
    return Locate().modificationSeconds;
}

void FileRef::SetModificationTime(int64_t secondsSince1970)
{
    Locate();
    struct timespec times[2] = {};
    // Leaves the access time as it is; the second entry sets the modification time with zero
    // nanoseconds. For a link, the link's own time changes.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(secondsSince1970);
    if (::utimensat(AT_FDCWD, mPath.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) ThrowFileError(errno, mPath);
}

bool SameFSRef(const FileRef& a, const FileRef& b)
{
    // Compares the stored identities without asking the file system, so the items may be gone by
    // now.
    return a.GetIdentity() == b.GetIdentity();
}

bool operator==(const FileRef& a, const FileRef& b)
{
    // Existence is read anew on each comparison, and a moved item counts as missing. Two
    // references to different deleted items are therefore equal, and a result can change between
    // calls.
    const bool aExists = FileRef::TryMake(a).has_value();
    const bool bExists = FileRef::TryMake(b).has_value();
    if (aExists && bExists) return SameFSRef(a, b);
    return aExists == bExists;
}

}  // namespace Utilities
