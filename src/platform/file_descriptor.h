// An open file descriptor with one owner: closed when its owner goes, moved
// and never copied, so no path through a function closes it by hand, and
// the two ends of every write loop are the same.
#pragma once

#include <string_view>
#include <system_error>

namespace platform {

class FileDescriptor {
public:
    // Takes ownership of fd; -1 holds nothing.
    explicit FileDescriptor(int fd = -1) noexcept : mFd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : mFd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return mFd; }
    explicit operator bool() const noexcept { return mFd >= 0; }
    // Gives the descriptor up without closing it.
    int release() noexcept;
    // Closes the held descriptor, if any, and holds fd.
    void reset(int fd = -1) noexcept;
    // Closes now and reports what close says (a late write error, as NFS
    // gives); nothing is held afterwards, whatever the result.
    std::error_code close() noexcept;

private:
    int mFd;
};

// Writes every byte, going on after short writes and interruptions. The
// error of the write that failed; a write that takes nothing is an I/O error.
std::error_code WriteAll(int fd, std::string_view bytes);

}  // namespace platform
