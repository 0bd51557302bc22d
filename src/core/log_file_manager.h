// The framework's default log-file manager: makes new log files in one
// folder under names of its own ("<application name> <date and time>.log"),
// recognises those names, and deletes the oldest files beyond a maximum
// count. Subclasses change the naming.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Utilities {

class LogFileManager {
public:
    explicit LogFileManager(std::filesystem::path logsFolder);
    virtual ~LogFileManager() = default;
    LogFileManager(const LogFileManager&) = delete;
    LogFileManager& operator=(const LogFileManager&) = delete;

    const std::filesystem::path& logsFolder() const { return mLogsFolder; }

    // 0, the default, keeps every file.
    void setMaximumNumberOfLogFiles(std::size_t count);
    std::size_t maximumNumberOfLogFiles() const;

    // The first word of the file names: the process name.
    virtual std::string applicationName() const;
    // A name for the next file; each call gives a later time than the last,
    // so names are unique within the process and sort by age.
    virtual std::string newLogFileName();
    // True for the names that newLogFileName makes.
    virtual bool isLogFile(const std::string& fileName) const;

    // Creates a new empty file under a fresh name (never opening an existing
    // one), then deletes the oldest files beyond the maximum count. Returns
    // the file's path and its descriptor, open for writing, which the caller
    // closes. Throws std::system_error when no file can be made.
    struct NewLogFile {
        std::filesystem::path path;
        int descriptor = -1;
    };
    NewLogFile createNewLogFile();

    // The manager's files in the folder, oldest first (by modification time,
    // then by name).
    std::vector<std::filesystem::path> sortedLogFilePaths() const;

    // The running program's name; empty when it has none.
    static std::string ProcessName();

private:
    void deleteOldLogFiles(const std::filesystem::path& newest);

    const std::filesystem::path mLogsFolder;
    mutable std::mutex mMutex;
    std::size_t mMaximumNumberOfLogFiles = 0;
    std::chrono::system_clock::time_point mLastNameTime;
};

}  // namespace Utilities
