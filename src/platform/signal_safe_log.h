// The system log from inside a signal handler: the last words of a process
// that is about to die (what it wrote to standard error just before a
// crash). Everything is prepared ahead; the handler itself only formats
// into fixed buffers and sends the entry to the journal or appends it to the
// log file, in the forms of system_log.h.
#pragma once

#include "platform/system_log.h"

#include <cstddef>

namespace platform {

// Finds where entries go (the journal, or the log file's path) and the
// clock's local offset. Not safe in a handler; call again after the logs
// folder changes.
void PrepareSystemLogForSignalHandlers();

// Logs one entry with the subsystem kLogSubsystem; safe in a signal handler
// once prepared, a no-op before. Long messages are cut.
void SystemLogFromSignalHandler(const char* category, LogLevel level, const char* message,
                                std::size_t length) noexcept;

}  // namespace platform
