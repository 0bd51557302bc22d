// SFTPSocksConnect: ssh's proxy command for SFTP through a SOCKS gateway.
//
//   SFTPSocksConnect -5|-4 -S gateway:port host port
//
// Connects through the gateway (SOCKS 5 or SOCKS 4) to host:port and relays
// standard input and output to that connection until either side ends. The
// login comes only from the environment (SOCKS5_USER, SOCKS5_PASSWD), never
// from the arguments, which any user of the machine can read.
#include "tools/socks_connect/relay.h"
#include "tools/socks_connect/socks_client.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kName = "SFTPSocksConnect";

int Fail(const std::string& why)
{
    fprintf(stderr, "%s: %s\n", kName, why.c_str());
    return 1;
}

bool ParsePort(const std::string& text, uint16_t* port)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    *port = uint16_t(value);
    return true;
}

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string usage = "usage: SFTPSocksConnect -5|-4 -S gateway:port host port";
    if (argc != 6)
        return Fail(usage);
    const std::string version = argv[1];
    if ((version != "-5" && version != "-4") || std::string(argv[2]) != "-S")
        return Fail(usage);
    socks_connect::GatewayRequest request;
    request.socks5 = version == "-5";
    const std::string gateway = argv[3];
    const size_t colon = gateway.rfind(':');
    if (colon == std::string::npos || colon == 0 ||
        !ParsePort(gateway.substr(colon + 1), &request.gatewayPort))
        return Fail("bad gateway \"" + gateway + "\" (gateway:port expected)");
    request.gatewayHost = gateway.substr(0, colon);
    // An IPv6 gateway may be written in brackets.
    if (request.gatewayHost.size() > 2 && request.gatewayHost.front() == '[' && request.gatewayHost.back() == ']')
        request.gatewayHost = request.gatewayHost.substr(1, request.gatewayHost.size() - 2);
    request.destinationHost = argv[4];
    if (request.destinationHost.empty() || !ParsePort(argv[5], &request.destinationPort))
        return Fail("bad destination \"" + request.destinationHost + "\" port \"" + argv[5] + "\"");
    request.user = Environment("SOCKS5_USER");
    request.password = Environment("SOCKS5_PASSWD");

    std::string why;
    const int connection = socks_connect::ConnectThroughGateway(request, &why);
    if (connection < 0)
        return Fail(std::string(request.socks5 ? "SOCKS 5" : "SOCKS 4") + " gateway " + gateway + ": " + why);
    const bool ended = socks_connect::Relay(connection, &why);
    close(connection);
    return ended ? 0 : Fail(why);
}
