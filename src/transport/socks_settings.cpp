/*
 * Reads the gateway preferences afresh on each call and handles the byte-level pieces of a gateway
 * exchange.
 */
#include "transport/socks_settings.h"

#include "prefs/preferences_table.h"
#include "transport/stream_cf.h"

#include <algorithm>

namespace transport {

SOCKSGateway GetSOCKSGateway()
{
    SOCKSGateway gateway;
    gateway.host = SocksGateway.Get();
    gateway.port = SocksGatewayPort.Get() == 0 ? kSOCKSDefaultPort : SocksGatewayPort.Get();
    gateway.version = SocksVersion.Get();
    return gateway;
}

std::string GetSOCKSUserName()
{
    return ProxyUsername.Get();
}

std::string GetSOCKSPassword()
{
    return ProxyPassword.Get();
}

void AppendNetworkPort(std::string& to, uint16_t port)
{
    // Port 1080 is 0x0438 and goes out as 0x04, 0x38.
    to += static_cast<char>(port >> 8);
    to += static_cast<char>(port & 0xFF);
}

DomainError ReadGatewayReply(CStreamCF& stream, std::string& into, size_t wanted)
{
    while (into.size() < wanted) {
        char chunk[64];
        // With 3 of 8 bytes held only 5 are asked for, so bytes after the reply stay in the
        // stream.
        int64_t count = static_cast<int64_t>(std::min(sizeof chunk, wanted - into.size()));
        // The qualified name skips virtual dispatch, so a derived stream's own Read is not
        // entered.
        const DomainError result = stream.CStreamCF::Read(chunk, &count);
        if (result) return result;
        if (count <= 0) break;
        into.append(chunk, static_cast<size_t>(count));
    }
    return {};
}

}  // namespace transport
