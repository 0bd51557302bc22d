// How the program starts a child process. The program blocks its quit
// signals in every thread and takes them through a descriptor, and a child
// keeps the signal mask of the thread that starts it and every signal its
// parent ignores: such a child could never be ended by SIGTERM. Every child
// therefore starts with no signal blocked and each signal at its default
// action, as a program started from a shell does.
#pragma once

#include <spawn.h>
#include <sys/types.h>

namespace platform {

enum class ProgramLookup {
    ExactPath,   // program is the path of the executable
    SearchPath,  // a program without a slash is looked up in PATH
};

// posix_spawn (posix_spawnp with SearchPath) with that clean signal state;
// the file actions may be null. 0 when started, else the error number.
int SpawnChild(pid_t& pid, const char* program, const posix_spawn_file_actions_t* actions, char* const argv[],
               char* const envp[], ProgramLookup lookup = ProgramLookup::ExactPath);

// The same state, for a child made by fork (GLib's child-setup function):
// called in the child between fork and exec. Async-signal-safe.
void ResetSignalsInChild();

}  // namespace platform
