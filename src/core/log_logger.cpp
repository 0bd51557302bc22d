#include "core/log_logger.h"

namespace Utilities {

void Logger::setFormatter(LogFormatter* formatter)
{
    mFormatter.store(formatter);
}

LogFormatter* Logger::formatter() const
{
    return mFormatter.load();
}

std::string Logger::renderedText(const LogMessage& message) const
{
    if (LogFormatter* current = mFormatter.load()) return current->formatLogMessage(message);
    return message.text;
}

}  // namespace Utilities
