#include "system/replacement_journal.h"

#include "system/local_files.h"

#include "platform/folders.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace Utilities::detail {

namespace {

fs::path JournalFolder()
{
    return platform::StateFolder() / "Replacements";
}

fs::path JournalPath(pid_t pid)
{
    return JournalFolder() / (std::to_string(pid) + ".list");
}

// Seconds since the epoch at which this process started, to the clock tick:
// now, less the time since boot, plus the process's start after boot.
double ProcessStartTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double nowSeconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The command name, in parentheses, may hold blanks: the fields that
    // follow are counted from its closing parenthesis.
    const size_t close = line.rfind(')');
    std::istringstream fields(close == std::string::npos ? std::string() : line.substr(close + 1));
    std::string field;
    double startTicks = -1;
    for (int index = 3; fields >> field; ++index) {
        if (index == 22) {
            startTicks = std::strtod(field.c_str(), nullptr);
            break;
        }
    }
    double uptime = -1;
    std::ifstream("/proc/uptime") >> uptime;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (startTicks < 0 || uptime < 0 || ticksPerSecond <= 0) return nowSeconds;
    return nowSeconds - uptime + startTicks / double(ticksPerSecond);
}

bool ProcessIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

std::vector<std::string> ReadJournal(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> paths;
    size_t start = 0;
    for (size_t end; (end = contents.find('\0', start)) != std::string::npos; start = end + 1) {
        paths.push_back(contents.substr(start, end - start));
    }
    return paths;
}

// Removes the file only when it is what we would have made: a plain file
// with our prefix, made before this process started (so by an earlier one).
void RemoveIfStale(const std::string& path, double processStart)
{
    if (fs::path(path).filename().string().rfind(kReplacingFilePrefix, 0) != 0) return;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    if (double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9 >= processStart) return;
    ::unlink(path.c_str());
}

}  // namespace

void WriteReplacementJournal(const std::vector<std::string>& paths)
{
    const fs::path journal = JournalPath(::getpid());
    std::error_code error;
    if (paths.empty()) {
        fs::remove(journal, error);
        return;
    }
    fs::create_directories(JournalFolder(), error);
    std::string contents;
    for (const std::string& path : paths) contents += path + '\0';
    std::ofstream(journal, std::ios::binary | std::ios::trunc) << contents;
}

}  // namespace Utilities::detail

void removeStaleReplacingFiles()
{
    using namespace Utilities::detail;
    std::error_code error;
    const double processStart = ProcessStartTime();
    for (const auto& entry : fs::directory_iterator(JournalFolder(), error)) {
        const fs::path journal = entry.path();
        if (journal.extension() != ".list") continue;
        const std::string stem = journal.stem().string();
        char* end = nullptr;
        const long pid = std::strtol(stem.c_str(), &end, 10);
        // A list of a process that still runs is its own business.
        if (end == stem.c_str() || *end != '\0' || pid <= 0 || pid == ::getpid() || !ProcessIsGone(pid_t(pid))) {
            continue;
        }
        for (const std::string& path : ReadJournal(journal)) RemoveIfStale(path, processStart);
        std::error_code ignored;
        fs::remove(journal, ignored);
    }
}
