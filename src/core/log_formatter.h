// A message formatter of the logging framework: turns a message into the
// text a logger writes.
#pragma once

#include "core/log_message.h"

#include <string>

namespace Utilities {

class LogFormatter {
public:
    virtual ~LogFormatter() = default;

    virtual std::string formatLogMessage(const LogMessage& message) = 0;
};

}  // namespace Utilities
