/*
 * Opens a TCP connection to the gateway and runs the SOCKS 4 or SOCKS 5 handshake on it with
 * blocking calls, after which the descriptor carries the destination's own bytes.
 * ConnectThroughGateway owns the descriptor until it succeeds; the negotiators only send and read
 * on it, and report failure as false with the reason in *why. Replies are read to their exact
 * length, because a byte beyond them already belongs to the relayed stream and has to stay in the
 * socket for the caller.
 */
#include "tools/socks_connect/socks_client.h"

#include "transport/socks_settings.h"
#include "transport/stream_cf_socks.h"
#include "transport/stream_cf_socks5.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace socks_connect {
namespace {

// The socket connected to host:port, or -1.
int ConnectTCP(const std::string& host, uint16_t port, std::string* why)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int failed = getaddrinfo(host.c_str(), service.c_str(), &hints, &found)) {
        *why = "cannot find \"" + host + "\": " + gai_strerror(failed);
        return -1;
    }
    int connected = -1;
    int lastError = 0;
    // Tries the addresses, IPv4 or IPv6, in the resolver's order and stops at the first that
    // connects. When none does, the message gives the error of the last attempt.
    for (addrinfo* address = found; address && connected < 0; address = address->ai_next) {
        const int s = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (s < 0) {
            lastError = errno;
            continue;
        }
        if (connect(s, address->ai_addr, address->ai_addrlen) == 0) {
            connected = s;
        } else {
            // Saved before close, which may change errno.
            lastError = errno;
            close(s);
        }
    }
    freeaddrinfo(found);
    if (connected < 0)
        *why = "cannot connect to \"" + host + "\" port " + service + ": " + strerror(lastError);
    return connected;
}

bool SendAll(int s, const std::string& bytes, std::string* why)
{
    for (size_t sent = 0; sent < bytes.size();) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return; otherwise SIGPIPE would end the process before the
        // reason is printed.
        const ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = std::string("cannot send to the gateway: ") + strerror(errno);
            return false;
        }
        sent += size_t(n);
    }
    return true;
}

// Exactly `count` bytes of the gateway's reply.
bool ReadExactly(int s, size_t count, std::string* into, std::string* why)
{
    // Replaces what an earlier read left, so indexes into the reply start at 0 for each piece.
    into->assign(count, '\0');
    for (size_t got = 0; got < count;) {
        const ssize_t n = recv(s, into->data() + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = std::string("cannot read the gateway's reply: ") + strerror(errno);
            return false;
        }
        if (n == 0) {
            *why = "the gateway closed the connection during the handshake";
            return false;
        }
        got += size_t(n);
    }
    return true;
}

const char* SOCKS5ReplyText(unsigned code)
{
    switch (code) {
    case 1: return "general failure";
    case 2: return "connection not allowed by the gateway's rules";
    case 3: return "network unreachable";
    case 4: return "host unreachable";
    case 5: return "connection refused";
    case 6: return "time to live expired";
    case 7: return "command not supported";
    case 8: return "address type not supported";
    default: return "unknown failure";
    }
}

// Takes a freshly connected socket through the method offer, the login if the gateway picks it,
// and the connect request. The order is fixed by the protocol, and each step waits for its answer.
bool NegotiateSOCKS5(int s, const GatewayRequest& request, std::string* why)
{
    // A password without a user name counts as no login and is not offered.
    const bool login = !request.user.empty();
    // Each length travels in a single byte, so a user name of 256 bytes would be announced as 0
    // and the gateway would misread the rest.
    if (request.destinationHost.size() > transport::kSOCKSMaxFieldLength ||
        request.user.size() > transport::kSOCKSMaxFieldLength ||
        request.password.size() > transport::kSOCKSMaxFieldLength) {
        *why = "a host name, user name or password longer than 255 bytes";
        return false;
    }
    // Offer no authentication, and the user name and password when there is a user.
    if (!SendAll(s, login ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3), why))
        return false;
    std::string reply;
    if (!ReadExactly(s, 2, &reply, why))
        return false;
    if (reply[0] != 5) {
        *why = "the gateway does not speak SOCKS 5";
        return false;
    }
    // The cast keeps 0xFF, the gateway's answer for no acceptable method, at 255 where char is
    // signed. It then falls into the error branch below.
    const unsigned method = uint8_t(reply[1]);
    if (method == 2 && login) {
        // Version 1 of the login exchange, then each field after its length: user "bob" with
        // password "pw" gives 01 03 b o b 02 p w.
        std::string credentials = "\x01";
        credentials += char(request.user.size());
        credentials += request.user;
        credentials += char(request.password.size());
        credentials += request.password;
        if (!SendAll(s, credentials, why) || !ReadExactly(s, 2, &reply, why))
            return false;
        if (reply[1] != 0) {
            *why = "the gateway refused the user name and password";
            return false;
        }
    } else if (method != 0) {
        *why = login ? "the gateway accepts none of the offered logins"
                     : "the gateway requires a user name and password (none was given)";
        return false;
    }
    if (!SendAll(s, CStreamCFSOCKS5::BuildRequest(true, request.destinationHost, request.destinationPort), why) ||
        !ReadExactly(s, 4, &reply, why))
        return false;
    if (reply[0] != 5 || reply[1] != 0) {
        *why = std::string("the gateway could not connect: ") + SOCKS5ReplyText(uint8_t(reply[1]));
        return false;
    }
    // The bound address that follows: IPv4, a name with its length, or IPv6; then the port.
    size_t addressLength = 0;
    // The address itself is not used; its length is needed to know where the reply ends.
    switch (reply[3]) {
    case 1: addressLength = 4; break;
    case 4: addressLength = 16; break;
    case 3:
        if (!ReadExactly(s, 1, &reply, why))
            return false;
        // Read as unsigned, so a name longer than 127 bytes does not become a negative length.
        addressLength = uint8_t(reply[0]);
        break;
    default:
        *why = "the gateway's reply has an unknown address type";
        return false;
    }
    // Two more bytes for the port: 6 in all after an IPv4 address, 13 after a name of 11 bytes.
    return ReadExactly(s, addressLength + 2, &reply, why);
}

bool NegotiateSOCKS4(int s, const GatewayRequest& request, std::string* why)
{
    // SOCKS 4 carries an IPv4 address: the name is resolved here.
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. Only the
    // first address found is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int failed = getaddrinfo(request.destinationHost.c_str(), nullptr, &hints, &found)) {
        *why = "cannot find \"" + request.destinationHost + "\": " + gai_strerror(failed);
        return false;
    }
    // Copied out in host byte order before the list that holds it is freed.
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    if (request.user.size() > transport::kSOCKSMaxFieldLength) {
        *why = "a user name longer than 255 bytes";
        return false;
    }
    std::string reply;
    if (!SendAll(s, CStreamCFSOCKS::BuildRequest(true, request.destinationPort, address, request.user, ""), why) ||
        !ReadExactly(s, 8, &reply, why))
        return false;
    // 90 is the SOCKS 4 code for a granted request. The reply has a fixed 8 bytes, so nothing
    // remains to be read after it.
    if (reply[1] != 90) {
        *why = "the gateway refused the connection (SOCKS 4 reply " + std::to_string(uint8_t(reply[1])) + ")";
        return false;
    }
    return true;
}

}  // namespace

int ConnectThroughGateway(const GatewayRequest& request, std::string* why)
{
    const int s = ConnectTCP(request.gatewayHost, request.gatewayPort, why);
    if (s < 0)
        return -1;
    const bool done = request.socks5 ? NegotiateSOCKS5(s, request, why) : NegotiateSOCKS4(s, request, why);
    // The negotiators leave the socket open on failure, so it is closed here.
    if (!done) {
        close(s);
        return -1;
    }
    return s;
}

}  // namespace socks_connect
