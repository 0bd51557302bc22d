// Property-list files: whole-file reading and atomic replacement.
#include "platform/property_list.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::error_code LastError()
{
    return {errno, std::system_category()};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : mFd(fd) {}
    ~FileDescriptor()
    {
        if (mFd >= 0) ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return mFd; }
    // Closes now and reports what close says (a late write error).
    std::error_code close()
    {
        int fd = mFd;
        mFd = -1;
        return ::close(fd) == 0 ? std::error_code() : LastError();
    }

private:
    int mFd;
};

PropertyListResult FileFailure(const fs::path& path, std::error_code code)
{
    PropertyListResult result;
    result.code = code;
    result.error = "cannot read " + path.string() + ": " + code.message();
    return result;
}

std::error_code WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        written += static_cast<size_t>(count);
    }
    return {};
}

// A temporary name beside the target, hidden and unlikely to collide:
// ".name.3f9a0c21b7e45d08".
fs::path TemporaryPathBeside(const fs::path& path)
{
    uint8_t random[8] = {};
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
    std::string name = "." + path.filename().string() + ".";
    for (uint8_t byte : random) {
        name += kHex[byte >> 4];
        name += kHex[byte & 0x0F];
    }
    return path.parent_path() / name;
}

std::error_code SyncFolder(const fs::path& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return LastError();
    if (::fsync(fd.get()) != 0) return LastError();
    return fd.close();
}

}  // namespace

PropertyListResult ReadPropertyListFile(const fs::path& path)
{
    // O_NONBLOCK: opening a FIFO must not hang; regular files ignore it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return FileFailure(path, LastError());
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return FileFailure(path, LastError());
    if (S_ISDIR(status.st_mode)) return FileFailure(path, std::make_error_code(std::errc::is_a_directory));
    if (!S_ISREG(status.st_mode)) return FileFailure(path, std::make_error_code(std::errc::invalid_argument));

    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return FileFailure(path, LastError());
        }
        if (count == 0) break;
        if (bytes.size() + static_cast<size_t>(count) > std::numeric_limits<uint32_t>::max()) {
            return FileFailure(path, std::make_error_code(std::errc::file_too_large));
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
    PropertyListResult result = ReadPropertyList(bytes);
    if (!result) result.error = path.string() + ": " + result.error;
    return result;
}

std::error_code WritePropertyListFile(const fs::path& path, const Object& value, PropertyListFormat format)
{
    auto bytes = WritePropertyList(value, format);
    if (!bytes) return std::make_error_code(std::errc::invalid_argument);

    fs::path target = path.has_parent_path() ? path : fs::path(".") / path;
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    fs::path temporary;
    int rawFd = -1;
    for (int attempt = 0; attempt < 16 && rawFd < 0; ++attempt) {
        temporary = TemporaryPathBeside(target);
        // 0666 less the umask, as for any new file; a replaced file's mode is
        // restored below.
        rawFd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (rawFd < 0 && errno != EEXIST) return LastError();
    }
    if (rawFd < 0) return std::make_error_code(std::errc::file_exists);
    FileDescriptor fd(rawFd);

    auto abandon = [&](std::error_code code) {
        ::unlink(temporary.c_str());
        return code;
    };
    if (replacing && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) return abandon(LastError());
    if (auto error = WriteAll(fd.get(), *bytes)) return abandon(error);
    // The data must be on disk before the rename makes it the file; else a
    // crash could leave an empty file under the old name.
    if (::fsync(fd.get()) != 0) return abandon(LastError());
    if (auto error = fd.close()) return abandon(error);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return abandon(LastError());
    // The rename itself is durable only once the folder is synced.
    return SyncFolder(target.parent_path());
}

}  // namespace platform
