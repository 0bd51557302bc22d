/*
 * Closes each owned descriptor once by passing ownership through release and reset, and writes
 * whole buffers to a descriptor that the caller keeps.
 */
#include "platform/file_descriptor.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

FileDescriptor::~FileDescriptor()
{
    reset();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // The other object gives its descriptor up before this one closes its own, so the two never
    // hold the same number.
    if (this != &other) reset(other.release());
    return *this;
}

int FileDescriptor::release() noexcept
{
    const int fd = mFd;
    mFd = -1;
    return fd;
}

void FileDescriptor::reset(int fd) noexcept
{
    // close is not retried after EINTR: on Linux the descriptor is gone then.
    if (mFd >= 0) ::close(mFd);
    mFd = fd;
}

std::error_code FileDescriptor::close() noexcept
{
    // Released before closing, so the destructor cannot close the number again.
    const int fd = release();
    if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return {};
    return {errno, std::system_category()};
}

std::error_code WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return {errno, std::system_category()};
        }
        if (written == 0) return std::make_error_code(std::errc::io_error);
        // If 4 of 10 bytes were taken, the next round writes the remaining 6.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

}  // namespace platform
