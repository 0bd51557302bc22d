// One message of the logging framework: its severity flag, its text and the
// place in the source that logged it.
#pragma once

#include <chrono>
#include <string>

namespace Utilities {

enum class LogFlag { Error, Warning, Info, Debug, Verbose };

struct LogMessage {
    LogFlag flag = LogFlag::Info;
    std::string text;
    std::string file;
    std::string function;
    unsigned line = 0;
    std::chrono::system_clock::time_point timestamp;
};

}  // namespace Utilities
