/*
 * Receives the quit signals as readable data on a descriptor instead of through handlers. Blocking
 * and watching share one signal set, and the block must come first, or a signal takes its default
 * action.
 */
#include "app/quit_signals.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

namespace app {

namespace {

sigset_t QuitSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

void BlockQuitSignals()
{
    const sigset_t signals = QuitSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

QuitSignalWatch::QuitSignalWatch(platform::RunLoop& loop, std::function<void(int signal)> quit)
    : mLoop(loop), mQuit(std::move(quit))
{
    const sigset_t signals = QuitSignals();
    mDescriptor = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (mDescriptor < 0) throw std::system_error(errno, std::system_category(), "signalfd");
    try {
        mWatch = mLoop.addWatch(mDescriptor, platform::RunLoop::Readable, [this](uint32_t) { takeSignals(); });
    } catch (...) {
        ::close(mDescriptor);
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        throw;
    }
}

QuitSignalWatch::~QuitSignalWatch()
{
    mLoop.removeWatch(mWatch);
    ::close(mDescriptor);
}

void QuitSignalWatch::takeSignals()
{
    signalfd_siginfo info{};
    // Drains what is queued; the descriptor is non-blocking, so the read fails once nothing is
    // left.
    while (::read(mDescriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        mQuit(static_cast<int>(info.ssi_signo));
    }
}

}  // namespace app
