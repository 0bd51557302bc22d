#include "app/event_port.h"

#include "platform/folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileDescriptor;

namespace {

// A socket address for the path. A path too long for an address is reached
// through its open folder (/proc/self/fd/N/name), which the folder
// descriptor keeps valid while it is held.
bool SocketAddress(const fs::path& path, FileDescriptor& folder, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::string text = path.native();
    if (text.size() >= sizeof address.sun_path) {
        folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder) return false;
        text = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + path.filename().native();
        if (text.size() >= sizeof address.sun_path) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

fs::path EventSocketPath()
{
    return platform::RuntimeFolder() / kEventSocketName;
}

FileDescriptor ConnectEventSocket(const fs::path& socketPath)
{
    FileDescriptor folder;
    sockaddr_un address;
    if (!SocketAddress(socketPath, folder, address)) return FileDescriptor();
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return fd;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return FileDescriptor();
    // Only an instance of our own user hears what we send.
    if (!PeerIsThisUser(fd.get())) {
        errno = EPERM;
        return FileDescriptor();
    }
    return fd;
}

FileDescriptor ListenEventSocket(const fs::path& socketPath)
{
    FileDescriptor folder;
    sockaddr_un address;
    if (!SocketAddress(socketPath, folder, address)) return FileDescriptor();
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return fd;
    ::unlink(socketPath.c_str());
    // Made private before it is bound, so no other user ever sees it open.
    if (::fchmod(fd.get(), 0600) != 0 && errno != EINVAL) return FileDescriptor();
    const mode_t mask = ::umask(0177);
    const bool bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd.get(), 16) != 0) return FileDescriptor();
    return fd;
}

bool PeerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::geteuid();
}

EventPortClaim ClaimEventPort(const fs::path& socketPath)
{
    EventPortClaim claim;
    const fs::path lockPath = socketPath.string() + ".lock";
    FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    // Held from the check to the bind: of two that start at once, the second
    // finds the first's socket listening.
    if (!lock || ::flock(lock.get(), LOCK_EX) != 0) return claim;
    if (FileDescriptor running = ConnectEventSocket(socketPath)) {
        claim.role = EventPortClaim::Role::Later;
        claim.fd = std::move(running);
        return claim;
    }
    if (FileDescriptor listener = ListenEventSocket(socketPath)) {
        claim.role = EventPortClaim::Role::First;
        claim.fd = std::move(listener);
    }
    return claim;
}

EventPortClaim ClaimEventPortOfThisUser()
{
    try {
        return ClaimEventPort(EventSocketPath());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Ludra cannot hear other launches: %s\n", error.what());
        return EventPortClaim();
    }
}

void RemoveEventSocket(const fs::path& socketPath)
{
    const fs::path lockPath = socketPath.string() + ".lock";
    FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (lock) ::flock(lock.get(), LOCK_EX);
    ::unlink(socketPath.c_str());
}
