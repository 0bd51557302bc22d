#include "system/replacement_journal.h"

#include "system/local_files.h"

#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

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

// The process's start in clock ticks after boot (field 22 of its stat
// line); empty when it is not running.
std::string StartTicks(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name, in parentheses, may hold blanks: the fields that
    // follow are counted from its closing parenthesis.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int index = 3; fields >> field; ++index) {
        if (index == 22) return field;
    }
    return {};
}

// A list is named by its process's id and start, so that a later process
// that happens to get the same id (after a reboot) tells it from its own.
fs::path JournalPath()
{
    // Made again in a child process, which has an id and a start of its own.
    static pid_t namedFor = 0;
    static std::string name;
    if (namedFor != ::getpid()) {
        namedFor = ::getpid();
        name = std::to_string(namedFor) + "-" + StartTicks("self") + ".list";
    }
    return JournalFolder() / name;
}

// Seconds since the epoch at which this process started, to the clock tick:
// now, less the time since boot, plus the process's start after boot.
double ProcessStartTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double nowSeconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    const std::string ticks = StartTicks("self");
    double uptime = -1;
    std::ifstream("/proc/uptime") >> uptime;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (ticks.empty() || uptime < 0 || ticksPerSecond <= 0) return nowSeconds;
    return nowSeconds - uptime + std::strtod(ticks.c_str(), nullptr) / double(ticksPerSecond);
}

// Whether the process that wrote the list named "<pid>-<start>" still runs.
bool WriterIsRunning(const std::string& stem)
{
    const size_t dash = stem.find('-');
    if (dash == std::string::npos || dash == 0) return false;
    const std::string pid = stem.substr(0, dash);
    if (pid.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::string ticks = StartTicks(pid);
    return !ticks.empty() && ticks == stem.substr(dash + 1);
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
    const fs::path journal = JournalPath();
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
        // A list of a process that still runs (this one too) is its own
        // business.
        if (WriterIsRunning(journal.stem().string())) continue;
        for (const std::string& path : ReadJournal(journal)) RemoveIfStale(path, processStart);
        std::error_code ignored;
        fs::remove(journal, ignored);
    }
}
