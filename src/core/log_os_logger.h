// Loggers that write to the system log: the framework's ready-made one,
// which the shared log uses, and SubsystemOSLogger, bound to one subsystem
// and category ("transcript", "stderr").
#pragma once

#include "core/log_logger.h"
#include "platform/system_log.h"

#include <memory>
#include <string>

namespace Utilities {

// The system-log level of a message's severity: errors as errors, warnings
// and information as information, everything else as debug entries.
platform::LogLevel SystemLogLevelFor(LogFlag flag);

// The ready-made logger: entries under the program's subsystem and the
// category "default".
class OSLogger : public Logger {
public:
    // Never destroyed.
    static const std::shared_ptr<OSLogger>& shared();

    void logMessage(const LogMessage& message) override;
    std::string loggerName() const override;
};

class SubsystemOSLogger : public Logger {
public:
    SubsystemOSLogger(std::string subsystem, std::string category);

    // Writes the text exactly as logged (a line keeps its line feed);
    // an empty text writes nothing.
    void logMessage(const LogMessage& message) override;
    // "com.ludralabs.osLogger(<subsystem>, <category>)"
    std::string loggerName() const override;

    const std::string& subsystem() const { return mSubsystem; }
    const std::string& category() const { return mCategory; }

private:
    std::string mSubsystem;
    std::string mCategory;
    std::string mLoggerName;
};

}  // namespace Utilities
