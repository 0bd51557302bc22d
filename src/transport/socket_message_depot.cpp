#include "transport/socket_message_depot.h"

#include "core/assertion.h"
#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

SocketMessageDepot::SocketMessageDepot(Callback callback) : mCallback(callback)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        ThrowWithBacktrace(NumericError("UNIX", errno));
    mReceiveSocket = ends[0];
    mSendSocket = ends[1];
    // A full socket must never block the sender (a signal handler): the
    // message is then lost and the failed write is reported instead.
    fcntl(mSendSocket, F_SETFL, fcntl(mSendSocket, F_GETFL) | O_NONBLOCK);
    try {
        mWatch = platform::RunLoop::Main().addWatch(mReceiveSocket, platform::RunLoop::Readable,
                                                    [this](uint32_t) { SocketCallback(); });
    } catch (...) {
        close(mReceiveSocket);
        close(mSendSocket);
        ThrowWithBacktrace(OSError(-108));
    }
}

SocketMessageDepot::~SocketMessageDepot()
{
    platform::RunLoop::Main().removeWatch(mWatch);
    close(mReceiveSocket);
    close(mSendSocket);
}

void SocketMessageDepot::Send(int32_t message)
{
    const uint32_t networkMessage = htonl(static_cast<uint32_t>(message));
    const ssize_t err = write(mSendSocket, &networkMessage, sizeof networkMessage);
    if (err != static_cast<ssize_t>(sizeof networkMessage)) {
        try {
            AssertionFailed("err == sizeof(nmsg)", __func__, __FILE__, __LINE__);
        } catch (...) {
            LogCurrentException();
        }
    }
}

void SocketMessageDepot::SocketCallback()
{
    try {
        uint32_t networkMessage = 0;
        // Messages are written whole, four bytes in one write, so a read of
        // four bytes takes exactly one; the next one keeps the socket readable.
        const ssize_t len = read(mReceiveSocket, &networkMessage, sizeof networkMessage);
        if (len != static_cast<ssize_t>(sizeof networkMessage))
            AssertionFailed("len == sizeof(msg)", __func__, __FILE__, __LINE__);
        mCallback(static_cast<int32_t>(ntohl(networkMessage)));
    } catch (...) {
        LogCurrentException();
    }
}
