#include "transport/child_exit.h"

#include "core/exception_logging.h"
#include "platform/run_loop.h"

#include <cerrno>
#include <csignal>
#include <map>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace transport {
namespace {

std::function<void(pid_t)>& Handler()
{
    static std::function<void(pid_t)> handler;
    return handler;
}

int OpenPidfd(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// The pidfd of each watched child until it is reaped.
std::map<pid_t, int>& Watched()
{
    static std::map<pid_t, int> watched;
    return watched;
}

}  // namespace

bool WatchChildExit(pid_t pid)
{
    const int pidfd = OpenPidfd(pid);
    if (pidfd < 0)
        return false;
    auto& loop = platform::RunLoop::Main();
    auto watch = std::make_shared<platform::RunLoop::WatchId>(0);
    try {
        *watch = loop.addWatch(pidfd, platform::RunLoop::Readable, [pidfd, pid, watch](uint32_t) {
            siginfo_t info{};
            // The pidfd reads as ready only once the child has exited, so
            // this wait never blocks; WNOHANG keeps it so if it ever did not.
            if (waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG) == 0 && info.si_pid == 0)
                return;
            platform::RunLoop::Main().removeWatch(*watch);
            Watched().erase(pid);
            close(pidfd);
            if (auto& handler = Handler())
                handler(pid);
        });
    } catch (...) {
        LogCurrentException();
        close(pidfd);
        return false;
    }
    Watched()[pid] = pidfd;
    return true;
}

bool SignalChild(pid_t pid, int signal)
{
    const auto found = Watched().find(pid);
    if (found == Watched().end())
        return false;
    return syscall(SYS_pidfd_send_signal, found->second, signal, nullptr, 0) == 0;
}

void EndWatchedChildren()
{
    for (const auto& [pid, pidfd] : Watched())
        syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
}

void SetChildExitHandler(std::function<void(pid_t pid)> handler)
{
    Handler() = std::move(handler);
}

}  // namespace transport
