// Reaping of the application's own children. Each child started by CTask is
// held by a pidfd that the main run loop watches; when it turns readable that
// child alone is reaped (waitid on the pidfd), and its process id goes to the
// installed handler on the run loop. No wait for any child is ever made, so
// children started by other parts of the program are left to their owners.
#pragma once

#include <functional>
#include <sys/types.h>

namespace transport {

// Starts watching pid; false when no pidfd could be made for it.
bool WatchChildExit(pid_t pid);

// Sends signal to a watched child that has not been reaped yet, through its
// pidfd, so that a process id already given back to the system is never
// signalled; false when pid is no such child or the signal failed.
bool SignalChild(pid_t pid, int signal);

// Sends SIGTERM to every watched child not reaped yet: at the program's
// end, so that no child it started (an ssh still waiting for a server's
// greeting reads none of its input) outlives it.
void EndWatchedChildren();

// Called on the main run loop with the id of each reaped child; an empty
// function removes the handler.
void SetChildExitHandler(std::function<void(pid_t pid)> handler);

}  // namespace transport
