#include "core/log_file_manager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Utilities {

namespace {

// "YYYY-MM-DD HH-MM-SS.uuuuuu" in local time.
constexpr std::string_view kTimePattern = "dddd-dd-dd dd-dd-dd.dddddd";

std::string TimeText(std::chrono::system_clock::time_point time)
{
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch());
    std::time_t seconds = static_cast<std::time_t>(sinceEpoch.count() / 1000000);
    long micros = static_cast<long>(sinceEpoch.count() % 1000000);
    if (micros < 0) {
        micros += 1000000;
        --seconds;
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d.%06ld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, micros);
    return text;
}

bool MatchesTimePattern(std::string_view text)
{
    if (text.size() != kTimePattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kTimePattern[i] == 'd') {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        } else if (text[i] != kTimePattern[i]) {
            return false;
        }
    }
    return true;
}

std::string NamePrefix(const std::string& applicationName)
{
    return applicationName.empty() ? std::string() : applicationName + " ";
}

}  // namespace

LogFileManager::LogFileManager(fs::path logsFolder)
    : mLogsFolder(std::move(logsFolder))
{
}

void LogFileManager::setMaximumNumberOfLogFiles(std::size_t count)
{
    std::lock_guard lock(mMutex);
    mMaximumNumberOfLogFiles = count;
}

std::size_t LogFileManager::maximumNumberOfLogFiles() const
{
    std::lock_guard lock(mMutex);
    return mMaximumNumberOfLogFiles;
}

std::string LogFileManager::applicationName() const
{
    return ProcessName();
}

std::string LogFileManager::newLogFileName()
{
    std::chrono::system_clock::time_point time;
    {
        std::lock_guard lock(mMutex);
        time = std::max(std::chrono::system_clock::now(), mLastNameTime + std::chrono::microseconds(1));
        mLastNameTime = time;
    }
    return NamePrefix(applicationName()) + TimeText(time) + ".log";
}

bool LogFileManager::isLogFile(const std::string& fileName) const
{
    const std::string prefix = NamePrefix(applicationName());
    constexpr std::string_view extension = ".log";
    if (fileName.size() != prefix.size() + kTimePattern.size() + extension.size()) return false;
    if (!fileName.starts_with(prefix) || !fileName.ends_with(extension)) return false;
    return MatchesTimePattern(std::string_view(fileName).substr(prefix.size(), kTimePattern.size()));
}

LogFileManager::NewLogFile LogFileManager::createNewLogFile()
{
    std::error_code ignored;
    fs::create_directories(mLogsFolder, ignored);
    // Another process may have made the same name; a later time is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path path = mLogsFolder / newLogFileName();
        int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            deleteOldLogFiles(path);
            return {std::move(path), descriptor};
        }
        if (errno != EEXIST) break;
    }
    throw std::system_error(errno, std::generic_category(), "cannot create a log file in " + mLogsFolder.string());
}

std::vector<fs::path> LogFileManager::sortedLogFilePaths() const
{
    struct Entry {
        fs::file_time_type modified;
        fs::path path;
    };
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(mLogsFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError)) continue;
        if (!isLogFile(it->path().filename().string())) continue;
        auto modified = it->last_write_time(entryError);
        if (entryError) continue;
        entries.push_back({modified, it->path()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.modified != b.modified) return a.modified < b.modified;
        return a.path.filename() < b.path.filename();
    });
    std::vector<fs::path> paths;
    paths.reserve(entries.size());
    for (auto& entry : entries) paths.push_back(std::move(entry.path));
    return paths;
}

void LogFileManager::deleteOldLogFiles(const fs::path& newest)
{
    const std::size_t maximum = maximumNumberOfLogFiles();
    if (maximum == 0) return;
    std::vector<fs::path> paths = sortedLogFilePaths();
    std::size_t excess = paths.size() > maximum ? paths.size() - maximum : 0;
    for (const fs::path& path : paths) {
        if (excess == 0) break;
        if (path == newest) continue;
        std::error_code ignored;
        fs::remove(path, ignored);
        --excess;
    }
}

std::string LogFileManager::ProcessName()
{
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}

}  // namespace Utilities
