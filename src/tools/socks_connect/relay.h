// Copies the connector's standard input to the gateway connection and the
// connection to standard output until either ends.
#pragma once

#include <string>

namespace socks_connect {

// True when a side ended cleanly; false with the reason in *why.
bool Relay(int connection, std::string* why);

}  // namespace socks_connect
