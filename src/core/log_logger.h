// The abstract logger of the logging framework: one destination of the
// messages of the logs it is attached to, with an optional formatter.
#pragma once

#include "core/log_formatter.h"
#include "core/log_message.h"

#include <atomic>
#include <string>

namespace Utilities {

class Logger {
public:
    virtual ~Logger() = default;

    // The formatter is not owned; it must outlive the logger. None by default.
    void setFormatter(LogFormatter* formatter);
    LogFormatter* formatter() const;

    // Writes one message. A log calls its loggers one message at a time; a
    // logger attached to several logs must be safe to call from any thread.
    // May throw when the destination fails; synchronous callers see it.
    virtual void logMessage(const LogMessage& message) = 0;

    virtual std::string loggerName() const = 0;

protected:
    // The formatter's rendering of the message, or the message's own text.
    std::string renderedText(const LogMessage& message) const;

private:
    std::atomic<LogFormatter*> mFormatter{nullptr};
};

}  // namespace Utilities
