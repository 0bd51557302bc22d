#include "core/log_os_logger.h"

namespace Utilities {

namespace {

constexpr const char* kDefaultCategory = "default";

void WriteEntry(const std::string& subsystem, const std::string& category, LogFlag flag, const std::string& text)
{
    if (text.empty()) return;
    platform::SystemLog(subsystem, category, SystemLogLevelFor(flag), text);
}

}  // namespace

platform::LogLevel SystemLogLevelFor(LogFlag flag)
{
    switch (flag) {
    case LogFlag::Error:
        return platform::LogLevel::Error;
    case LogFlag::Warning:
    case LogFlag::Info:
        return platform::LogLevel::Info;
    case LogFlag::Debug:
    case LogFlag::Verbose:
        break;
    }
    return platform::LogLevel::Debug;
}

const std::shared_ptr<OSLogger>& OSLogger::shared()
{
    static auto* logger = new std::shared_ptr<OSLogger>(std::make_shared<OSLogger>());
    return *logger;
}

void OSLogger::logMessage(const LogMessage& message)
{
    WriteEntry(platform::kLogSubsystem, kDefaultCategory, message.flag, renderedText(message));
}

std::string OSLogger::loggerName() const
{
    return "com.ludralabs.osLogger";
}

SubsystemOSLogger::SubsystemOSLogger(std::string subsystem, std::string category)
    : mSubsystem(std::move(subsystem))
    , mCategory(std::move(category))
    , mLoggerName("com.ludralabs.osLogger(" + mSubsystem + ", " + mCategory + ")")
{
}

void SubsystemOSLogger::logMessage(const LogMessage& message)
{
    WriteEntry(mSubsystem, mCategory, message.flag, renderedText(message));
}

std::string SubsystemOSLogger::loggerName() const
{
    return mLoggerName;
}

}  // namespace Utilities
