// The trace reports a test program has written: files ending " trace.txt"
// in $XDG_STATE_HOME/ludra/Logs, read after the trace queue has finished
// every report queued so far.
#pragma once

#include "core/backtrace_log.h"
#include "core/log_serial_queue.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace core_test {

inline std::filesystem::path ReportFolder(const std::filesystem::path& stateHome)
{
    return stateHome / "ludra" / "Logs";
}

inline std::filesystem::path ReportFolder()
{
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    return ReportFolder(stateHome != nullptr ? stateHome : "");
}

inline void WaitForQueuedReports()
{
    Utilities::BacktraceLog::queue().sync([] {});
}

// Oldest first (by modification time, then name).
inline std::vector<std::filesystem::path> ReportFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 10 && name.ends_with(" trace.txt")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        const auto timeA = std::filesystem::last_write_time(a), timeB = std::filesystem::last_write_time(b);
        return timeA != timeB ? timeA < timeB : a < b;
    });
    return files;
}

inline std::vector<std::filesystem::path> WrittenReports()
{
    WaitForQueuedReports();
    return ReportFiles(ReportFolder());
}

// The reports written since `before` was taken.
inline std::vector<std::filesystem::path> NewReports(const std::vector<std::filesystem::path>& before)
{
    std::vector<std::filesystem::path> added;
    for (const auto& file : WrittenReports()) {
        if (std::find(before.begin(), before.end(), file) == before.end()) added.push_back(file);
    }
    return added;
}

inline std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How often `what` occurs in `text`.
inline size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

}  // namespace core_test
