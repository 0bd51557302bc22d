// A blocking SOCKS client for the connector: connects to the gateway and
// asks it to CONNECT to the destination. The connector is a process of its
// own, so it may wait on the network; the application never runs this code.
#pragma once

#include <cstdint>
#include <string>

namespace socks_connect {

struct GatewayRequest {
    bool socks5 = true;
    std::string gatewayHost;
    uint16_t gatewayPort = 1080;
    std::string destinationHost;
    uint16_t destinationPort = 0;
    // SOCKS 5: the login offered when the user is not empty. SOCKS 4: the user id.
    std::string user;
    std::string password;
};

// The connected socket, or -1 with the reason in *why.
int ConnectThroughGateway(const GatewayRequest& request, std::string* why);

}  // namespace socks_connect
