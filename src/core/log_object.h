// A log object of the logging framework: fans every message out to the
// loggers attached to it, either at once on the caller's thread or later on
// the framework's delivery queue. Log::shared() is the default log.
#pragma once

#include "core/log_logger.h"
#include "core/log_message.h"

#include <memory>
#include <source_location>
#include <string>
#include <vector>

namespace Utilities {

class Log {
public:
    // The shared default log; never destroyed.
    static Log& shared();

    Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void addLogger(std::shared_ptr<Logger> logger);
    void removeLogger(const std::shared_ptr<Logger>& logger);

    // Synchronous: every logger has written the message when the call
    // returns, and a logger's failure reaches the caller. Asynchronous: the
    // message is handed to the delivery queue and failures are dropped.
    void log(LogFlag flag, std::string text, bool async,
             std::source_location where = std::source_location::current());
    void log(LogMessage message, bool async);
    // Messages in order, as that many calls of log would; asynchronously,
    // as one task of the delivery queue.
    void logAll(std::vector<LogMessage> messages, bool async);

    // Waits until every message logged asynchronously so far is written.
    void flush();

private:
    struct State;
    std::shared_ptr<State> mState;
};

}  // namespace Utilities
