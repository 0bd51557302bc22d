// The last trace report of a process that crashes: SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT (abort) are caught, the report is written from
// the handler with calls that are safe there (the logs folder opened ahead,
// the raw frames of the stack, the executable mappings), what the program
// wrote to standard error just before is passed on to the terminal and the
// log, and the signal is raised again so that the process ends as it would
// have (status 128 + signal, a core dump where the system makes them).
#pragma once

// Start-up, once logging is set up: prepares everything the handler needs
// and installs it. A second call does nothing.
void InstallCrashSignalHandlers();

// Called by a handler that has written the process's last report itself
// (std::terminate's) before it aborts: the abort then only passes on
// standard error and ends the process. Safe in a signal handler.
void NoteProcessEndReportWritten() noexcept;
