// What the SOCKS gateway streams take from the preferences: the gateway, the
// version to speak and the login to give, and the reading of a gateway reply
// that TCP may deliver in pieces.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <string>

class CStreamCF;

namespace transport {

inline constexpr uint16_t kSOCKSVersion4 = 0x400;
inline constexpr uint16_t kSOCKSVersion4A = 0x430;
inline constexpr uint16_t kSOCKSVersion5 = 0x500;
inline constexpr uint16_t kSOCKSDefaultPort = 1080;
// Longest gateway name, user name or password the streams send (the SOCKS 5
// login carries each with a one-byte length).
inline constexpr size_t kSOCKSMaxFieldLength = 255;

struct SOCKSGateway {
    std::string host;  // the SocksGateway preference
    uint16_t port = kSOCKSDefaultPort;
    uint16_t version = kSOCKSVersion4A;
};

// SocksGateway, SocksGatewayPort (1080 when 0) and SocksVersion.
SOCKSGateway GetSOCKSGateway();
// The ProxyUsername and ProxyPassword preferences as they stand: without a
// configured user the gateway is offered no login.
std::string GetSOCKSUserName();
std::string GetSOCKSPassword();

// A port as a gateway request carries it: most significant byte first.
void AppendNetworkPort(std::string& to, uint16_t port);

// Reads from the socket stream itself until `into` holds `wanted` bytes.
// No error and fewer bytes: the rest has not arrived yet.
DomainError ReadGatewayReply(CStreamCF& stream, std::string& into, size_t wanted);

}  // namespace transport
