/*
 * Sets options on sockets, reads back their buffer sizes and IPv4 names, and sends small runs of
 * bytes. The integer options go through one helper that turns a failure into a log line, so
 * callers of the setters learn nothing of it, while the address and send functions do report
 * failure. Nothing here keeps state between calls or closes a descriptor.
 */
#include "transport/socket_functions.h"

#include "core/transcript.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace transport {

// The options below only tune a socket: a failure is logged and the
// connection goes on without them. (They are calls, never assertions, so
// that every build makes them.)
namespace {

void SetIntOption(int socket, int level, int option, int value, const char* name)
{
    if (setsockopt(socket, level, option, &value, sizeof value) != 0)
        tprintf("setsockopt(%s) failed: %s\n", name, std::strerror(errno));
}

// The kernel sizes a TCP socket's buffers itself, growing them with the
// connection; a size set by hand would stop that.
bool KernelSizesBuffers(int socket)
{
    int domain = 0;
    int type = 0;
    socklen_t length = sizeof domain;
    if (getsockopt(socket, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0) return false;
    // getsockopt writes the length it used back into this variable, so it is set afresh before the
    // second query.
    length = sizeof type;
    if (getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) != 0) return false;
    return (domain == AF_INET || domain == AF_INET6) && type == SOCK_STREAM;
}

}  // namespace

void SetTCPKeepAlive(int socket, int seconds)
{
    SetIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE");
    SetIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, seconds, "TCP_KEEPIDLE");
}

void SetTCPNoDelay(int socket)
{
    SetIntOption(socket, IPPROTO_TCP, TCP_NODELAY, 1, "TCP_NODELAY");
}

void SetUnsentLowWater(int socket, int bytes)
{
    SetIntOption(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, bytes, "TCP_NOTSENT_LOWAT");
}

void AcknowledgeAtOnce(int socket)
{
    SetIntOption(socket, IPPROTO_TCP, TCP_QUICKACK, 1, "TCP_QUICKACK");
}

void GetSocketBufferSizes(int socket, int* receiveSize, int* sendSize)
{
    socklen_t length = sizeof(int);
    if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, receiveSize, &length) != 0) *receiveSize = 0;
    length = sizeof(int);
    if (getsockopt(socket, SOL_SOCKET, SO_SNDBUF, sendSize, &length) != 0) *sendSize = 0;
}

void SetSocketBufferSizes(int socket, int size)
{
    if (KernelSizesBuffers(socket)) return;
    int receiveSize = 0;
    int sendSize = 0;
    GetSocketBufferSizes(socket, &receiveSize, &sendSize);
    // Each direction is judged alone: with size 65536, a receive buffer of 212992 is left and a
    // send buffer of 32768 is raised. A size that could not be read came back as 0 and counts as
    // too small.
    if (receiveSize < size) SetIntOption(socket, SOL_SOCKET, SO_RCVBUF, size, "SO_RCVBUF");
    if (sendSize < size) SetIntOption(socket, SOL_SOCKET, SO_SNDBUF, size, "SO_SNDBUF");
}

namespace {

bool IPv4AddressAndPort(int socket, bool peer, uint32_t* address, uint16_t* port)
{
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // The first query goes into storage that fits every address family, so an IPv6 or UNIX-domain
    // socket is turned away before its name is read as a sockaddr_in.
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.ss_family != AF_INET) {
        return false;
    }
    sockaddr_in name{};
    length = sizeof name;
    const int failed = peer ? getpeername(socket, reinterpret_cast<sockaddr*>(&name), &length)
                            : getsockname(socket, reinterpret_cast<sockaddr*>(&name), &length);
    // A socket without a peer fails here when the peer is asked for.
    if (failed != 0 || name.sin_family != AF_INET) return false;
    *address = ntohl(name.sin_addr.s_addr);
    *port = ntohs(name.sin_port);
    return true;
}

}  // namespace

bool HostOrderLocalIPv4AddressAndPortFromSocket(int socket, uint32_t* address, uint16_t* port)
{
    return IPv4AddressAndPort(socket, false, address, port);
}

bool HostOrderPeerIPv4AddressAndPortFromSocket(int socket, uint32_t* address, uint16_t* port)
{
    return IPv4AddressAndPort(socket, true, address, port);
}

int SendTelnetInterrupt(int socket)
{
    static const unsigned char interrupt[2] = {0xFF, 0xF4};  // IAC IP
    static const unsigned char dataMark[2] = {0xFF, 0xF2};   // IAC DM
    if (send(socket, interrupt, sizeof interrupt, MSG_NOSIGNAL) != sizeof interrupt) return errno ? errno : EIO;
    // TCP marks one urgent byte, the last of the send, so DM is the urgent one and its IAC travels
    // as ordinary data ahead of it.
    if (send(socket, dataMark, sizeof dataMark, MSG_NOSIGNAL | MSG_OOB) != sizeof dataMark) return errno ? errno : EIO;
    return 0;
}

bool SendAllBytes(int socket, const void* bytes, size_t length)
{
    const char* next = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t sent = send(socket, next, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // When 600 of 1000 bytes are taken, the next send starts at offset 600 with 400 left.
        // After a failure the bytes already taken stay sent, and their number is not reported.
        next += sent;
        length -= size_t(sent);
    }
    return true;
}

}  // namespace transport
