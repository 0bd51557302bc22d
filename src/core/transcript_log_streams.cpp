/*
 * Builds streams that borrow their target's buffer, so text goes where the target writes while
 * format flags and error state stay separate.
 */
#include "core/transcript_log_streams.h"

#include <iostream>

namespace Utilities {

// The flag only answers IsEnabled(); text written to a disabled stream still reaches the target.
LogStream::LogStream(std::string name, std::ostream& target, bool enabled)
    : std::ostream(target.rdbuf()), mStreamName(std::move(name)), mEnabled(enabled)
{
}

LogStream::~LogStream() = default;

LogOutput::LogOutput(std::streambuf* buffer) : std::ostream(buffer) {}

LogOutput::~LogOutput() = default;

StreamLogOutput::StreamLogOutput(std::ostream& target) : LogOutput(target.rdbuf()) {}

StreamLogOutput::~StreamLogOutput() = default;

StreamLogOutput& GetStandardErrorLogOutput()
{
    static StreamLogOutput output(std::cerr);
    return output;
}

}  // namespace Utilities
