// What /proc tells about the processes a server started: which are alive,
// which descend from the server, and whether one of them listens on a port.
// Servers such as vsftpd put each session in a new session and process group,
// so descent (parent links) is the only way to find all of a server's processes.
#pragma once

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace test_peers {

// Whether the process exists and has not exited (a zombie counts as exited).
bool IsAlive(pid_t pid);

// The root and its live descendants, each parent before its children; empty
// when the root is not alive.
std::vector<pid_t> ProcessTree(pid_t root);

// Whether one of the processes holds a TCP socket listening on the port.
bool AnyListensOn(const std::vector<pid_t>& processes, std::uint16_t port);

}  // namespace test_peers
