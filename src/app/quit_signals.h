// SIGTERM (a desktop logout, a service manager), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (the terminal closed) end the program the way Quit
// does: they arrive through a signal descriptor watched on the run loop, so
// the quit runs on the main thread with everything saved.
#pragma once

#include "platform/run_loop.h"

#include <functional>

namespace app {

// Blocks the three signals in the calling thread. Call first thing in main,
// before any thread starts, so that every thread inherits the block and
// none takes the signal's default action (children get the signals back
// when they are started).
void BlockQuitSignals();

class QuitSignalWatch {
public:
    // Calls quit with the signal's number on the loop's thread, once for
    // each signal that arrives. Throws std::system_error when the
    // descriptor cannot be made or watched.
    QuitSignalWatch(platform::RunLoop& loop, std::function<void(int signal)> quit);
    ~QuitSignalWatch();
    QuitSignalWatch(const QuitSignalWatch&) = delete;
    QuitSignalWatch& operator=(const QuitSignalWatch&) = delete;

private:
    void takeSignals();

    platform::RunLoop& mLoop;
    std::function<void(int)> mQuit;
    int mDescriptor = -1;
    platform::RunLoop::WatchId mWatch = 0;
};

}  // namespace app
