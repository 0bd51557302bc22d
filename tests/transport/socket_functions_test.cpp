// The socket options take effect in every build, and buffer sizes are set
// only where the kernel does not size them itself.
#include "transport/socket_functions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Starting from -1 keeps a failed query from passing as a real option value; the failure is
// recorded here, but the calling test goes on.
int IntOption(int socket, int level, int option)
{
    int value = -1;
    socklen_t length = sizeof value;
    EXPECT_EQ(getsockopt(socket, level, option, &value, &length), 0);
    return value;
}

// A connected loopback TCP socket (its listener closed).
int ConnectedTcpSocket()
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays zero, so bind lets the kernel pick a free one; getsockname then writes it
    // back into address for the connect below.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // Nothing calls accept: the kernel finishes the handshake against the listen backlog, so this
    // blocking connect returns within a single thread.
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    ::close(listener);
    return client;
}

TEST(SocketFunctions, KeepAliveAndNoDelayAreSet)
{
    const int tcp = ConnectedTcpSocket();
    ASSERT_GE(tcp, 0);
    // An unusual idle time, so reading 37 back shows that the call set it; the Linux default is
    // 7200 seconds.
    transport::SetTCPKeepAlive(tcp, 37);
    transport::SetTCPNoDelay(tcp);
    EXPECT_EQ(IntOption(tcp, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(IntOption(tcp, IPPROTO_TCP, TCP_KEEPIDLE), 37);
    EXPECT_NE(IntOption(tcp, IPPROTO_TCP, TCP_NODELAY), 0);
    ::close(tcp);
}

TEST(SocketFunctions, BufferSizesRiseOnLocalSocketsOnlyAndNeverFall)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int size = 65536;
    transport::SetSocketBufferSizes(pair[0], size);
    int receive = 0, send = 0;
    transport::GetSocketBufferSizes(pair[0], &receive, &send);
    // At least, not equal: Linux doubles a requested size for its own bookkeeping, so 65536 can
    // read back as 131072, and a larger default may already be in place.
    EXPECT_GE(receive, size);
    EXPECT_GE(send, size);
    transport::SetSocketBufferSizes(pair[0], 4096);  // never lowered
    int receiveAfter = 0, sendAfter = 0;
    transport::GetSocketBufferSizes(pair[0], &receiveAfter, &sendAfter);
    EXPECT_EQ(receiveAfter, receive);
    EXPECT_EQ(sendAfter, send);
    ::close(pair[0]);
    ::close(pair[1]);

    // A TCP socket keeps the sizes the kernel chose (and may grow).
    const int tcp = ConnectedTcpSocket();
    ASSERT_GE(tcp, 0);
    int tcpReceive = 0, tcpSend = 0;
    transport::GetSocketBufferSizes(tcp, &tcpReceive, &tcpSend);
    // The request exceeds both current sizes, so the "never lowered" rule alone could not explain
    // sizes that stay unchanged.
    transport::SetSocketBufferSizes(tcp, 4 * tcpSend + 4 * tcpReceive);
    int tcpReceiveAfter = 0, tcpSendAfter = 0;
    transport::GetSocketBufferSizes(tcp, &tcpReceiveAfter, &tcpSendAfter);
    EXPECT_EQ(tcpReceiveAfter, tcpReceive);
    EXPECT_EQ(tcpSendAfter, tcpSend);
    ::close(tcp);
}

}  // namespace
