// The system log: entries with a subsystem and a category, sent to the
// systemd journal when its socket exists, otherwise appended to a rolling
// log file under $XDG_STATE_HOME/ludra/Logs/.
//
// LUDRA_LOG_FILE_ONLY=1 sends every entry to the file. The file holds one
// line per entry, "<ISO-8601 time> <subsystem> <category> <level>: <message>",
// with line breaks and backslashes in the message escaped (\n, \r, \\); past
// 1 MiB it becomes ludra.log.1, the older ones move up, and ludra.log.3 is
// the oldest kept.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kLogSubsystem = "com.ludralabs.ludra";

enum class LogLevel { Debug, Info, Default, Error, Fault };

// Safe from any thread; never throws. An entry that reaches neither the
// journal nor the file is dropped; a call made while logging on the same
// thread (from inside the log's own code) is dropped too.
void SystemLog(std::string_view subsystem, std::string_view category, LogLevel level,
               std::string_view message) noexcept;

// Where entries go when there is no journal.
std::filesystem::path SystemLogFilePath();
// True when entries go to the journal.
bool SystemLogUsesJournal();

// One entry in the journal's native protocol: MESSAGE, PRIORITY,
// SYSLOG_IDENTIFIER ("ludra"), LUDRA_SUBSYSTEM and LUDRA_CATEGORY, each
// "NAME=value\n", or for a value with a line break the binary form: "NAME\n",
// the value's length as 64-bit little-endian, the value, "\n".
std::string JournalDatagram(std::string_view subsystem, std::string_view category, LogLevel level,
                            std::string_view message);

}  // namespace platform
