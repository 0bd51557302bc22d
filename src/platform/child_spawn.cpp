#include "platform/child_spawn.h"

#include <csignal>

namespace platform {

int SpawnChild(pid_t& pid, const char* program, const posix_spawn_file_actions_t* actions, char* const argv[],
               char* const envp[], ProgramLookup lookup)
{
    posix_spawnattr_t attributes;
    if (const int error = posix_spawnattr_init(&attributes); error != 0) return error;
    sigset_t none;
    sigemptyset(&none);
    // Every signal the C library lets a program change; SIGKILL and SIGSTOP
    // are at their default actions always.
    sigset_t all;
    sigfillset(&all);
    int error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error == 0) {
        error = lookup == ProgramLookup::SearchPath ? posix_spawnp(&pid, program, actions, &attributes, argv, envp)
                                                    : posix_spawn(&pid, program, actions, &attributes, argv, envp);
    }
    posix_spawnattr_destroy(&attributes);
    return error;
}

void ResetSignalsInChild()
{
    // exec sets caught signals back to their default actions by itself;
    // ignored ones stay ignored unless they are set back here.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            action.sa_handler = SIG_DFL;
            action.sa_flags = 0;
            sigaction(signal, &action, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace platform
