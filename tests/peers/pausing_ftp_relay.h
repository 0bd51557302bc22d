// An FTP relay on a free loopback port in front of a real server, whose data
// connections pause: the control connection is copied both ways, with each
// passive-mode reply (227 and 229) rewritten to name a data relay of its
// own; that relay copies the server's data connection and, after the first
// `bytesBeforePause` bytes from the server, holds the rest for `pause`, or
// until release(). So a download sees a real stretch without progress, and
// then completes.
// One thread; everything stops and closes when the object is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace test_peers {

class PausingFtpRelay {
public:
    PausingFtpRelay(uint16_t serverPort, size_t bytesBeforePause, std::chrono::milliseconds pause);
    ~PausingFtpRelay();
    PausingFtpRelay(const PausingFtpRelay&) = delete;
    PausingFtpRelay& operator=(const PausingFtpRelay&) = delete;

    // The port clients connect to; 0 when the relay could not listen.
    uint16_t port() const { return mPort; }
    // How many data connections paused so far.
    int pauses() const { return mPauses.load(); }
    // Lets every held data connection go on now; later ones are not held.
    void release() { mReleased = true; }

private:
    struct Link;
    void Run();
    void AcceptControl();
    void AcceptData(Link& link);
    bool Pump(Link& link, bool fromClient);
    void RewritePassiveReplies(Link& link);

    uint16_t mServerPort;
    size_t mBytesBeforePause;
    std::chrono::milliseconds mPause;
    int mListener = -1;
    uint16_t mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mPauses{0};
    std::atomic<bool> mReleased{false};
    std::vector<std::unique_ptr<Link>> mLinks;
    std::thread mThread;
};

}  // namespace test_peers
