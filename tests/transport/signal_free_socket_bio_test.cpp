// The socket BIO under TLS connections: bytes pass both ways unchanged, a
// full socket asks to be retried, and sending to a peer that has gone fails
// with EPIPE instead of raising SIGPIPE (whose default kills the process).
#include "transport/signal_free_socket_bio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct SocketPair {
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    int fds[2] = {-1, -1};
};

TEST(SignalFreeSocketBIO, BytesPassUnchangedAndAFullSocketAsksForARetry)
{
    SocketPair pair;
    ASSERT_EQ(fcntl(pair.fds[0], F_SETFL, O_NONBLOCK), 0);
    BIO* writer = transport::NewSignalFreeSocketBIO(pair.fds[0]);
    BIO* reader = transport::NewSignalFreeSocketBIO(pair.fds[1]);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);

    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 1);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = BIO_write(writer, bytes.data() + sent, int(bytes.size() - sent));
        if (n <= 0) {
            ASSERT_TRUE(BIO_should_retry(writer));
            ASSERT_TRUE(BIO_should_write(writer));
            break;
        }
        sent += size_t(n);
    }
    // Fill the socket until it refuses: the refusal is a retry, not a failure.
    std::string more(1 << 16, 'x');
    int n = 0;
    while ((n = BIO_write(writer, more.data(), int(more.size()))) > 0) {
    }
    EXPECT_TRUE(BIO_should_retry(writer));
    EXPECT_TRUE(BIO_should_write(writer));

    std::string received(bytes.size(), '\0');
    size_t got = 0;
    while (got < received.size()) {
        const int r = BIO_read(reader, received.data() + got, int(received.size() - got));
        ASSERT_GT(r, 0);
        got += size_t(r);
    }
    EXPECT_EQ(received.substr(0, sent), bytes.substr(0, sent));
    BIO_free(writer);
    BIO_free(reader);
    // The descriptors stay open for their owner.
    EXPECT_NE(fcntl(pair.fds[0], F_GETFD), -1);
    EXPECT_NE(fcntl(pair.fds[1], F_GETFD), -1);
}

TEST(SignalFreeSocketBIO, SendingToAPeerThatHasGoneFailsWithEPIPE)
{
    struct sigaction saved {};
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ASSERT_EQ(sigaction(SIGPIPE, &fallback, &saved), 0);  // a raised SIGPIPE would end the test program

    SocketPair pair;
    close(pair.fds[1]);
    pair.fds[1] = -1;
    BIO* bio = transport::NewSignalFreeSocketBIO(pair.fds[0]);
    ASSERT_NE(bio, nullptr);
    errno = 0;
    EXPECT_EQ(BIO_write(bio, "gone", 4), -1);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_FALSE(BIO_should_retry(bio));
    BIO_free(bio);
    sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace
