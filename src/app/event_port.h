// The one event socket of this user's program, in the private runtime
// folder: the first process binds it and hears the events of every later
// launch, which connects to it, sends its event and ends. A lock file
// beside it decides between two processes that start at once, and a
// socket that nothing answers (left by a crash) is replaced.
#pragma once

#include "platform/file_descriptor.h"

#include <filesystem>

inline constexpr const char* kEventSocketName = "com.ludralabs.Ludra.Events";

// The socket's path; throws std::system_error when the runtime folder is
// not private.
std::filesystem::path EventSocketPath();

struct EventPortClaim {
    enum class Role {
        First,    // fd listens: this process is the program's one instance
        Later,    // fd is connected to the instance that runs
        Alone,    // no socket could be made: this process runs on its own
    };
    Role role = Role::Alone;
    platform::FileDescriptor fd;
};

// Claims the socket at the path, under the lock file "<path>.lock".
EventPortClaim ClaimEventPort(const std::filesystem::path& socketPath);

// A connection to the socket, or an invalid descriptor (errno says why).
platform::FileDescriptor ConnectEventSocket(const std::filesystem::path& socketPath);
// A listening socket in place of whatever was at the path, readable and
// writable by this user alone; invalid when it cannot be made.
platform::FileDescriptor ListenEventSocket(const std::filesystem::path& socketPath);

// Whether the process at the other end of the connection runs as this
// process's user.
bool PeerIsThisUser(int fd);

// ClaimEventPort at EventSocketPath(); Alone, with a line on standard
// error, when the runtime folder cannot be used.
EventPortClaim ClaimEventPortOfThisUser();
// Removes the socket of a first process that ends, under the lock.
void RemoveEventSocket(const std::filesystem::path& socketPath);
