// Named debug streams for diagnostic output of the stream and SFTP code, and
// their sink on standard error (from where the capture of standard error
// takes the text into the system log under "stderr"). A stream writes
// through its target's buffer; code tests IsEnabled() first and skips all
// formatting when the stream is off.
#pragma once

#include <ostream>
#include <string>

namespace Utilities {

class LogStream : public std::ostream {
public:
    LogStream(std::string name, std::ostream& target, bool enabled);
    ~LogStream() override;

    const std::string& Name() const { return mStreamName; }
    bool IsEnabled() const { return mEnabled; }

private:
    std::string mStreamName;
    bool mEnabled;
};

// The base of log sinks.
class LogOutput : public std::ostream {
public:
    explicit LogOutput(std::streambuf* buffer);
    ~LogOutput() override;
};

// A sink that writes into the buffer of a target stream.
class StreamLogOutput : public LogOutput {
public:
    explicit StreamLogOutput(std::ostream& target);
    ~StreamLogOutput() override;
};

// The sink on standard error, made on the first call.
StreamLogOutput& GetStandardErrorLogOutput();

}  // namespace Utilities
