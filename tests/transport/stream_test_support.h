// What the stream tests share: an owner that counts its wake-ups, a stream
// made and disposed of like the FTP engine does, running the main loop until
// something holds, and a raw loopback socket on the far side.
#pragma once

#include "platform/run_loop.h"
#include "transport/stream_cf.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace transport_test {

struct Owner {
    int wakes = 0;
    int cancels = 0;
    static void Wake(CStream*, void* context) { ++static_cast<Owner*>(context)->wakes; }
    static void CancelWake(CStream*, void* context) { ++static_cast<Owner*>(context)->cancels; }
};

struct Disposer {
    void operator()(CStream* stream) const { stream->Dispose(); }
};
using StreamPtr = std::unique_ptr<CStreamCF, Disposer>;

inline StreamPtr MakeStream(Owner& owner)
{
    auto* stream = new CStreamCF;
    stream->Init(Owner::Wake, Owner::CancelWake, &owner);
    return StreamPtr(stream);
}

inline bool RunUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(20))
{
    return platform::RunLoop::Main().runUntil(done, timeout);
}

// Reads what a stream has now, appending it to `into`.
inline DomainError ReadAvailable(CStream& stream, std::string& into)
{
    char chunk[65536];
    for (;;) {
        int64_t count = sizeof chunk;
        const DomainError result = stream.Read(chunk, &count);
        if (result || count == 0) return result;
        into.append(chunk, static_cast<size_t>(count));
    }
}

// A non-blocking TCP socket on 127.0.0.1: listening, or one end of a connection.
class RawSocket {
public:
    RawSocket() = default;
    explicit RawSocket(int fd) : mFd(fd) {}
    RawSocket(RawSocket&& other) noexcept : mFd(other.mFd) { other.mFd = -1; }
    RawSocket& operator=(RawSocket&& other) noexcept
    {
        std::swap(mFd, other.mFd);
        std::swap(received, other.received);
        std::swap(ended, other.ended);
        return *this;
    }
    ~RawSocket()
    {
        if (mFd >= 0) close(mFd);
    }

    static RawSocket Listen()
    {
        RawSocket listener(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        sockaddr_in address = Loopback(0);
        bind(listener.mFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener.mFd, 4);
        return listener;
    }
    // A blocking connect, then non-blocking use; invalid when refused.
    static RawSocket ConnectTo(uint16_t port)
    {
        RawSocket client(socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address = Loopback(port);
        if (connect(client.mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            client.mError = errno;
            close(client.mFd);
            client.mFd = -1;
            return client;
        }
        client.MakeNonBlocking();
        return client;
    }

    static sockaddr_in Loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    bool valid() const { return mFd >= 0; }
    int fd() const { return mFd; }
    int error() const { return mError; }
    uint16_t port() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    // The next connection, when one has arrived.
    RawSocket Accept() const
    {
        RawSocket accepted(accept4(mFd, nullptr, nullptr, SOCK_NONBLOCK));
        return accepted;
    }
    void MakeNonBlocking() { fcntl(mFd, F_SETFL, fcntl(mFd, F_GETFL) | O_NONBLOCK); }

    // Takes what has arrived; false once the peer has closed.
    bool Pump()
    {
        char chunk[65536];
        for (;;) {
            const ssize_t got = recv(mFd, chunk, sizeof chunk, 0);
            if (got > 0) {
                received.append(chunk, static_cast<size_t>(got));
                continue;
            }
            if (got == 0) ended = true;
            return !ended;
        }
    }
    // Sends what the socket takes now; returns the count.
    size_t SendSome(const char* bytes, size_t count)
    {
        const ssize_t sent = send(mFd, bytes, count, MSG_NOSIGNAL);
        return sent > 0 ? static_cast<size_t>(sent) : 0;
    }

    std::string received;
    bool ended = false;

private:
    int mFd = -1;
    int mError = 0;
};

}  // namespace transport_test
