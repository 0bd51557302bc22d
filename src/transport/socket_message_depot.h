// SocketMessageDepot: carries 32-bit messages from a context where almost
// nothing may be done (a signal handler, another thread) to a callback on the
// main run loop. A self-pipe over a UNIX-domain socket pair: each message is
// four bytes in network byte order.
#pragma once

#include "platform/run_loop.h"

#include <cstdint>

class SocketMessageDepot {
public:
    using Callback = void (*)(int32_t message);

    // Throws NumericError ("UNIX", errno) when the pair cannot be made and
    // OSError -108 when the run loop cannot watch it.
    explicit SocketMessageDepot(Callback callback);
    ~SocketMessageDepot();
    SocketMessageDepot(const SocketMessageDepot&) = delete;
    SocketMessageDepot& operator=(const SocketMessageDepot&) = delete;

    // One write of four bytes: safe in a signal handler.
    void Send(int32_t message);

private:
    void SocketCallback();

    Callback mCallback;
    int mReceiveSocket = -1;
    int mSendSocket = -1;
    platform::RunLoop::WatchId mWatch = 0;
};
