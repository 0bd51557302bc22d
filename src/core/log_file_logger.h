// A logger that writes each message as one line (its text and a line feed)
// into a new file made by a log-file manager. The file is made with the
// first message; a trace report uses one file logger per report.
#pragma once

#include "core/log_file_manager.h"
#include "core/log_logger.h"
#include "platform/file_descriptor.h"

#include <filesystem>
#include <mutex>

namespace Utilities {

class FileLogger : public Logger {
public:
    // The manager is not owned and must outlive the logger.
    explicit FileLogger(LogFileManager& manager);
    ~FileLogger() override;
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    // Throws std::system_error when the file cannot be made or written.
    void logMessage(const LogMessage& message) override;
    std::string loggerName() const override;

    // The file written to; empty before the first message.
    std::filesystem::path currentLogFilePath() const;

private:
    LogFileManager& mManager;
    mutable std::mutex mMutex;
    std::filesystem::path mPath;
    platform::FileDescriptor mDescriptor;
};

}  // namespace Utilities
