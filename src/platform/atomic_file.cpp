#include "platform/atomic_file.h"

#include "platform/file_descriptor.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr size_t kRandomBytes = 8;
constexpr int kMaximumLinks = 40;
// A write takes milliseconds; an hour leaves any write still running alone.
constexpr auto kStaleAge = std::chrono::hours(1);

std::error_code LastError()
{
    return {errno, std::system_category()};
}

std::string TemporaryPrefix(const fs::path& path)
{
    return "." + path.filename().string() + ".";
}

// A temporary name beside the target, hidden and unlikely to collide:
// ".name.3f9a0c21b7e45d08".
fs::path TemporaryPathBeside(const fs::path& path)
{
    uint8_t random[kRandomBytes] = {};
    size_t filled = 0;
    while (filled < sizeof random) {
        ssize_t got = ::getrandom(random + filled, sizeof random - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // O_EXCL still guards against collisions; a weak name only costs retries.
            uint64_t fallback = static_cast<uint64_t>(::getpid()) ^ reinterpret_cast<uintptr_t>(&random);
            std::memcpy(random, &fallback, sizeof random);
            break;
        }
        filled += static_cast<size_t>(got);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string name = TemporaryPrefix(path);
    for (uint8_t byte : random) {
        name += kHex[byte >> 4];
        name += kHex[byte & 0x0F];
    }
    return path.parent_path() / name;
}

bool IsTemporaryNameOf(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + 2 * kRandomBytes || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Removes what killed writes of this file left: our own regular files of
// the temporary form, untouched for longer than any write takes. Failures
// only leave a file behind, as before.
void RemoveStaleTemporaries(const fs::path& target)
{
    const std::string prefix = TemporaryPrefix(target);
    const auto now = std::chrono::system_clock::now();
    std::error_code error;
    for (fs::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!IsTemporaryNameOf(name, prefix)) continue;
        struct stat status {};
        if (::lstat(entry->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (status.st_uid != ::geteuid()) continue;
        const auto modified = std::chrono::system_clock::time_point(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec));
        if (now - modified < kStaleAge) continue;
        ::unlink(entry->path().c_str());
    }
}

std::error_code SyncFolder(const fs::path& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return LastError();
    if (::fsync(fd.get()) != 0) return LastError();
    return fd.close();
}

}  // namespace

std::error_code TakeModeOfReplacedFile(int fd, const struct stat& replaced)
{
    struct stat own {};
    if (::fstat(fd, &own) != 0) return LastError();
    mode_t mode = replaced.st_mode & 07777;
    // The group first: a change of group may clear the set-id bits.
    if (own.st_gid != replaced.st_gid && ::fchown(fd, uid_t(-1), replaced.st_gid) != 0) {
        if (errno != EPERM) return LastError();
        mode &= ~mode_t(S_IRWXG | S_ISGID);
    }
    if (::fchmod(fd, mode) != 0) return LastError();
    return {};
}

std::error_code ReplaceFileAtomically(const fs::path& path, std::string_view bytes)
{
    const fs::path target = path.has_parent_path() ? path : fs::path(".") / path;
    RemoveStaleTemporaries(target);

    struct stat existing {};
    const bool replacing = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    fs::path temporary;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
        temporary = TemporaryPathBeside(target);
        // 0666 less the umask, as for any new file; a replaced file's mode is
        // restored below.
        fd.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!fd && errno != EEXIST) return LastError();
    }
    if (!fd) return std::make_error_code(std::errc::file_exists);

    auto abandon = [&](std::error_code code) {
        ::unlink(temporary.c_str());
        return code;
    };
    if (replacing) {
        if (auto error = TakeModeOfReplacedFile(fd.get(), existing)) return abandon(error);
    }
    if (auto error = WriteAll(fd.get(), bytes)) return abandon(error);
    // The data must be on disk before the rename makes it the file; else a
    // crash could leave an empty file under the old name.
    if (::fsync(fd.get()) != 0) return abandon(LastError());
    if (auto error = fd.close()) return abandon(error);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return abandon(LastError());
    // The rename itself is durable only once the folder is synced.
    return SyncFolder(target.parent_path());
}

std::error_code ResolveLinks(const fs::path& path, fs::path& resolved)
{
    fs::path current = path;
    for (int links = 0; links <= kMaximumLinks; ++links) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(current, error);
        if (status.type() != fs::file_type::not_found && error) return error;
        if (!fs::is_symlink(status)) {
            resolved = current;
            return {};
        }
        fs::path next = fs::read_symlink(current, error);
        if (error) return error;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

}  // namespace platform
