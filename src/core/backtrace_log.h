// Trace reports: call stacks recorded at throw sites, written with the
// loaded images to "<name> <date and time> trace.txt" files in the logs
// folder, laid out like crash reports.
#pragma once

#include "core/log_file_manager.h"
#include "core/log_formatter.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Utilities {

class SerialQueue;
struct ImageRecord;

class BacktraceLog : public LogFormatter {
public:
    // What a report shows of a bundle. The program's own is the one bundle
    // there is: its executable is the running program.
    struct Bundle {
        std::string identifier;
        std::optional<std::string> shortVersion;
        std::optional<std::string> build;
    };
    using BundleCache = std::map<std::string, Bundle>;                   // executable path -> bundle
    using BundleIDCache = std::map<std::string, std::set<std::string>>;  // image file name -> identifiers

    // Between two reports only the newest stacks are kept, so that a flood
    // of throws cannot grow without bound.
    static constexpr std::size_t kMaximumRecordedStacks = 64;

    // Reports are written to files that the manager makes; the caches start
    // as given (usually empty) and only grow.
    explicit BacktraceLog(std::unique_ptr<LogFileManager> logFileManager, BundleCache bundleCache = {},
                          BundleIDCache bundleIDCache = {});

    // Records the calling thread's stack for the next report. Any thread;
    // never touches files; never throws.
    void addCurrentBacktrace();
    // Records a stack given as frame lines (see backtrace_frames.h).
    void addBacktrace(std::vector<std::string> frameLines, std::chrono::system_clock::time_point timestamp);

    // Writes a report with every stack recorded so far (and clears them).
    // The writing happens on the trace queue; with wait, returns only when
    // the report (and everything queued before it) is written. Never
    // throws: a failure is noted in the shared log.
    void flush(const std::string& message, const std::optional<std::string>& explanation, bool wait);
    void flush(const std::string& message, bool wait);

    // The message's text unchanged: report lines reach the file as composed.
    std::string formatLogMessage(const LogMessage& message) override;

    LogFileManager& logFileManager() { return *mLogFileManager; }

    // The trace queue: one process-wide serial queue, never destroyed.
    static SerialQueue& queue();

private:
    using Stacks = std::deque<std::vector<std::string>>;
    using Timestamps = std::deque<std::chrono::system_clock::time_point>;

    void writeReport(std::vector<ImageRecord>& images, const Stacks& stacks, const Timestamps& timestamps,
                     const std::string& message, const std::string& explanation);
    void resolve(ImageRecord& record);
    void rewriteFrameLines(const std::vector<ImageRecord>& images, Stacks& stacks);

    std::unique_ptr<LogFileManager> mLogFileManager;

    // Touched only on the trace queue.
    BundleCache mBundleCache;
    BundleIDCache mBundleIDCache;
    std::uint64_t mMaxBundleIDLength = 0;

    // What the reports say of the program, taken at construction so that
    // reports written while the program exits need nothing torn down.
    struct Program {
        std::string processName;
        std::string executablePath;  // links resolved
        std::string bundlePath;      // the installation folder; empty when unknown
        Bundle bundle;
    } mProgram;

    std::mutex mMutex;  // guards the two lists below
    Stacks mSymbols;
    Timestamps mTimestamps;
};

// The version column of an image: "<short version> - <build>", or the build
// alone; an empty or missing build reads "???"; parentheses become brackets.
std::string ImageVersionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build);

}  // namespace Utilities
