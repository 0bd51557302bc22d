#include "tools/socks_connect/relay.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace socks_connect {
namespace {

// Writes all of bytes to fd; false when the other end has gone.
bool WriteAll(int fd, const char* bytes, size_t count, bool isSocket)
{
    for (size_t written = 0; written < count;) {
        const ssize_t n = isSocket ? send(fd, bytes + written, count - written, MSG_NOSIGNAL)
                                   : write(fd, bytes + written, count - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

}  // namespace

bool Relay(int connection, std::string* why)
{
    char buffer[64 * 1024];
    bool inputOpen = true;
    for (;;) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {STDIN_FILENO, short(inputOpen ? POLLIN : 0), 0}};
        if (poll(fds, inputOpen ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            *why = std::string("poll failed: ") + strerror(errno);
            return false;
        }
        if (fds[0].revents) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *why = std::string("the connection failed: ") + strerror(errno);
                return false;
            }
            // The server ended the connection: so does the relay.
            if (n == 0)
                return true;
            if (!WriteAll(STDOUT_FILENO, buffer, size_t(n), false))
                return true;
        }
        if (inputOpen && fds[1].revents) {
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // ssh closed our input: pass the end on and drain what the server still sends.
                inputOpen = false;
                shutdown(connection, SHUT_WR);
                continue;
            }
            if (!WriteAll(connection, buffer, size_t(n), true))
                return true;
        }
    }
}

}  // namespace socks_connect
