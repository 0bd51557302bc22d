#include "peers/child_process.h"

#include "peers/process_tree.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test_peers {

namespace {

// setpriv (util-linux, always present on Debian) sets the parent-death signal
// and then runs the server in the same process, so a server dies with the
// test program even when that is killed outright (a crash, a test timeout)
// and no destructor runs. posix_spawn itself cannot set it. The signal comes
// when the thread that started the child ends: tests start servers on their
// main thread.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kKillGrace = std::chrono::seconds(2);

// A descendant of the program, held by a pidfd so that a signal can never
// reach another process that reused its pid.
struct Descendant {
    pid_t pid;
    int pidfd;
};

// A pidfd reads as ready once its process has exited.
bool HasEnded(const Descendant& descendant)
{
    pollfd poller{descendant.pidfd, POLLIN, 0};
    return ::poll(&poller, 1, 0) > 0;
}

// Debian 12's <sys/pidfd.h> lacks C linkage for C++, so the calls go through syscall().
int OpenPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void Signal(const Descendant& descendant, int signal)
{
    ::syscall(SYS_pidfd_send_signal, descendant.pidfd, signal, nullptr, 0);
}

}  // namespace

ChildProcess::~ChildProcess()
{
    stop();
}

std::string ChildProcess::start(const std::vector<std::string>& command, const std::filesystem::path& workingFolder,
                                const std::filesystem::path& outputFile)
{
    if (pid_ > 0 && !reaped_) return "it is already running";
    if (command.empty()) return "no program was given";
    if (::access(kSetpriv, X_OK) != 0) return std::string(kSetpriv) + " is missing: apt-get install util-linux";

    std::vector<std::string> words = {kSetpriv, "--pdeathsig", "KILL", "--"};
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The test program's signal mask and ignored signals must not reach the
    // server: an ignored SIGTERM would make it unstoppable but for SIGKILL.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    ::posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    ::posix_spawnattr_setsigdefault(&attributes, &signals);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int error = ::posix_spawn(&pid, kSetpriv, &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return "posix_spawn failed: " + std::string(std::strerror(error));
    pid_ = pid;
    reaped_ = false;
    status_ = 0;
    return {};
}

bool ChildProcess::isRunning()
{
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return true;
    reaped_ = true;
    status_ = result == pid_ ? status : 0;
    return false;
}

std::vector<pid_t> ChildProcess::processes() const
{
    if (pid_ <= 0 || reaped_) return {};
    return ProcessTree(pid_);
}

std::string ChildProcess::exitDescription() const
{
    if (pid_ <= 0) return "was never started";
    if (!reaped_) return "is running";
    if (WIFEXITED(status_)) return "exited with status " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) {
        int signal = WTERMSIG(status_);
        return "was killed by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    }
    return "ended";
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (!isRunning()) return;

    // Freeze the tree from the top down so that nothing forks while it is
    // collected, then end all of it. Sessions that a server forks may have
    // left its process group and session, but not its descent.
    ::kill(pid_, SIGSTOP);
    std::vector<Descendant> descendants;
    auto known = [&](pid_t pid) {
        return std::any_of(descendants.begin(), descendants.end(), [&](const Descendant& d) { return d.pid == pid; });
    };
    for (bool found = true; found;) {
        found = false;
        for (pid_t pid : ProcessTree(pid_)) {
            if (pid == pid_ || known(pid)) continue;
            int pidfd = OpenPidfd(pid);
            if (pidfd < 0) continue;
            descendants.push_back({pid, pidfd});
            Signal(descendants.back(), SIGSTOP);
            found = true;
        }
    }
    for (const auto& descendant : descendants) {
        Signal(descendant, SIGTERM);
        Signal(descendant, SIGCONT);
    }
    ::kill(pid_, SIGTERM);
    ::kill(pid_, SIGCONT);

    auto allEnded = [&] { return std::all_of(descendants.begin(), descendants.end(), HasEnded); };
    auto deadline = std::chrono::steady_clock::now() + grace;
    while ((isRunning() || !allEnded()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
    }

    if (isRunning()) ::kill(pid_, SIGKILL);
    for (const auto& descendant : descendants) {
        if (!HasEnded(descendant)) Signal(descendant, SIGKILL);
    }
    if (!reaped_) {
        int status = 0;
        pid_t result;
        do {
            result = ::waitpid(pid_, &status, 0);
        } while (result < 0 && errno == EINTR);
        reaped_ = true;
        status_ = result == pid_ ? status : 0;
    }
    deadline = std::chrono::steady_clock::now() + kKillGrace;
    while (!allEnded() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
    for (const auto& descendant : descendants) ::close(descendant.pidfd);
}

}  // namespace test_peers
