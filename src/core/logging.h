// The process-wide log destinations: the transcript log, the copy of
// standard error into the system log, and the trace-report writer.
#pragma once

#include "core/log_message.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <vector>

namespace Utilities {

class BacktraceLog;
class Log;

class Logging {
public:
    // The one instance; never destroyed, so it outlives every exit path.
    static Logging& shared();

    // The first call of start-up: the shared log gets the system-log logger,
    // the transcript log is made, and standard error, when it is not a
    // terminal, is redirected into a pipe whose lines go to the system log
    // under "stderr" (and on to the original target). Later calls do nothing.
    void setup();

    // Writes one transcript line to the system log (category "transcript"),
    // without waiting. Nothing before setup.
    void logTranscriptLine(std::string_view line);
    // The message that logTranscriptLine hands over for the line, stamped
    // now; and such messages handed over at once, in order, as that many
    // logTranscriptLine calls would (nothing before setup).
    static LogMessage TranscriptLineMessage(std::string line);
    void logTranscriptMessages(std::vector<LogMessage> messages);

    // The transcript log; none before setup.
    Log* transcriptLog() const;
    // The standard-error log; none unless standard error was redirected.
    Log* stderrLog() const;

    // Created on first use: reports in the logs folder, at most 50 of them.
    BacktraceLog& backtraceLog();

    // Takes and logs at once what was written to standard error so far, so
    // that it reaches the log and the original target before the process
    // ends abruptly. Nothing when standard error is not redirected.
    void flushStandardError();

    // For the crash handler: the read end of the standard-error pipe and
    // the original standard error (-1 for none; both -1 when not redirected).
    struct StandardErrorCopy {
        int pipe = -1;
        int original = -1;
    };
    StandardErrorCopy standardErrorCopy() const;

private:
    Logging() = default;

    std::atomic<Log*> mTranscriptLog{nullptr};
    std::atomic<Log*> mStderrLog{nullptr};
    std::atomic<BacktraceLog*> mBacktraceLog{nullptr};
    std::atomic<int> mStderrPipe{-1};
    std::atomic<int> mStderrOriginal{-1};
    std::once_flag mSetUp;
    std::mutex mMutex;  // guards the creation of the trace-report writer
};

}  // namespace Utilities
