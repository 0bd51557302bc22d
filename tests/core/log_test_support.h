// Helpers of the logging and trace-report tests: a logger that keeps what it
// is given, and the reading of the trace reports in the logs folder.
#pragma once

#include "core/backtrace_log.h"
#include "core/log_logger.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace log_test {

class RecordingLogger : public Utilities::Logger {
public:
    void logMessage(const Utilities::LogMessage& message) override
    {
        std::lock_guard lock(mMutex);
        mMessages.push_back(message);
        mTexts.push_back(renderedText(message));
    }
    std::string loggerName() const override { return "recording"; }

    std::vector<std::string> texts() const
    {
        std::lock_guard lock(mMutex);
        return mTexts;
    }
    std::vector<Utilities::LogMessage> messages() const
    {
        std::lock_guard lock(mMutex);
        return mMessages;
    }

private:
    mutable std::mutex mMutex;
    std::vector<Utilities::LogMessage> mMessages;
    std::vector<std::string> mTexts;
};

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The trace reports in the folder.
inline std::set<std::filesystem::path> TraceReports(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> reports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().ends_with(" trace.txt")) reports.insert(entry.path());
    }
    return reports;
}

// Flushes with wait and returns the lines of the report it made: the newest
// of the manager's files, since reports are written one after the other.
inline std::vector<std::string> FlushAndReadReport(Utilities::BacktraceLog& log, const std::string& message,
                                                   const std::optional<std::string>& explanation = std::nullopt)
{
    const auto before = TraceReports(log.logFileManager().logsFolder());
    log.flush(message, explanation, true);
    const auto files = log.logFileManager().sortedLogFilePaths();
    EXPECT_FALSE(files.empty() || before.contains(files.back())) << "the flush made no report";
    if (files.empty() || before.contains(files.back())) return {};
    return Lines(test_support::ReadFile(files.back()));
}

// Waits for a condition that another thread or process brings about; gives
// up after a generous while so that a fault fails the test instead of hanging.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace log_test
