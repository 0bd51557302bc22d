// Loopback addresses for servers that tests start: a free port to give a
// server, and whether a port accepts connections.
#pragma once

#include <cstdint>

namespace test_peers {

inline constexpr const char* kLoopbackHost = "127.0.0.1";

// A TCP port on 127.0.0.1 that was free a moment ago, or 0 when none could be
// had. Another program may take it before the server binds it, so whoever
// starts a server on it must be ready to try again with a new one.
std::uint16_t PickFreeLoopbackPort();

// Whether a TCP connection to 127.0.0.1:port is accepted; it is closed at once.
bool AcceptsConnections(std::uint16_t port);

}  // namespace test_peers
