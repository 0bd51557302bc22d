#include "transport/socket_functions.h"

#include <boost/assert.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace transport {

void SetTCPKeepAlive(int socket, int seconds)
{
    const int flag = 1;
    BOOST_ASSERT(setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &flag, sizeof(int)) == 0);
    BOOST_ASSERT(setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof(int)) == 0);
}

void SetTCPNoDelay(int socket)
{
    const int flag = 1;
    BOOST_ASSERT(setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof(int)) == 0);
}

void GetSocketBufferSizes(int socket, int* receiveSize, int* sendSize)
{
    socklen_t length = sizeof(int);
    BOOST_ASSERT(getsockopt(socket, SOL_SOCKET, SO_RCVBUF, receiveSize, &length) == 0);
    length = sizeof(int);
    BOOST_ASSERT(getsockopt(socket, SOL_SOCKET, SO_SNDBUF, sendSize, &length) == 0);
}

void SetSocketBufferSizes(int socket, int size)
{
    int receiveSize = 0;
    int sendSize = 0;
    GetSocketBufferSizes(socket, &receiveSize, &sendSize);
    if (receiveSize < size) BOOST_ASSERT(setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(int)) == 0);
    if (sendSize < size) BOOST_ASSERT(setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(int)) == 0);
}

namespace {

bool IPv4AddressAndPort(int socket, bool peer, uint32_t* address, uint16_t* port)
{
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.ss_family != AF_INET) {
        return false;
    }
    sockaddr_in name{};
    length = sizeof name;
    const int failed = peer ? getpeername(socket, reinterpret_cast<sockaddr*>(&name), &length)
                            : getsockname(socket, reinterpret_cast<sockaddr*>(&name), &length);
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
        next += sent;
        length -= size_t(sent);
    }
    return true;
}

}  // namespace transport
