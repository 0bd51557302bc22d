/*
 * Installs a crash reporter at start-up and then carries the time of the newest crash report over
 * into the user defaults. The setup step scans the logs folder, sorts reports by name, file type
 * and message line, and hands the newest write time to the recorder, which moves the stored date
 * forward but not back. The reporter goes in before the scan and outside its try block, so a scan
 * that throws is logged and leaves it installed.
 */
#include "ui/shell/crash_reporting.h"

#include "core/debug_services.h"
#include "core/exception_logging.h"
#include "platform/folders.h"
#include "platform/user_defaults.h"
#include "platform/value.h"

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr const char* kLastCrashDateKey = "lastCrashDate";
constexpr const char* kReportSuffix = " trace.txt";

// A test crash is a real one: the crash handler writes its report and the
// process ends by the signal, as any crash would.
class SignalCrashReporter final : public CrashReporter {
public:
    [[noreturn]] void testCrash() override
    {
        std::raise(SIGSEGV);
        // Reached when the signal is ignored or its handler returns; it also keeps the promise of
        // [[noreturn]].
        std::abort();
    }
};

bool IsTraceReportName(const std::string& name)
{
    // The length test makes a name consisting of nothing but the suffix fail, and keeps the
    // subtraction from wrapping.
    const std::string suffix = kReportSuffix;
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The report's "Message:" line names how the process ended when it crashed.
bool TellsOfCrash(const std::filesystem::path& report)
{
    std::ifstream stream(report);
    std::string line;
    for (int lines = 0; lines < 64 && std::getline(stream, line); ++lines) {
        if (line.rfind("Message:", 0) != 0) continue;
        const size_t text = line.find_first_not_of(' ', sizeof "Message:" - 1);
        if (text == std::string::npos) return false;
        // The counts 17 and 26 are the lengths of the two texts, which makes this a prefix test:
        // "Crashed on signal 11" matches. They must change along with the texts.
        return line.compare(text, 17, "Crashed on signal") == 0 ||
               line.compare(text, 26, "Exiting due to terminate()") == 0;
    }
    return false;
}

}  // namespace

std::optional<double> NewestCrashReportTime(const std::filesystem::path& logsFolder)
{
    std::optional<double> newest;
    std::error_code error;
    // A folder that can't be read sets the error and skips the loop, so the result is empty rather
    // than an exception.
    for (std::filesystem::directory_iterator it(logsFolder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (!IsTraceReportName(path.filename().string())) continue;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (!TellsOfCrash(path)) continue;
        const double written = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
        if (!newest || written > *newest) newest = written;
    }
    return newest;
}

void RecordCrashDate(double unixSeconds)
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    const platform::DateRef reported = platform::Date::FromUnixTime(unixSeconds);
    if (const platform::ValueRef stored = defaults.copyValue(kLastCrashDateKey)) {
        // A stored value that is not a date is overwritten. An equal date returns as well, so a
        // launch without a new crash writes nothing.
        if (const platform::DateRef date = platform::As<platform::Date>(stored);
            date && date->secondsSince2001() >= reported->secondsSince2001())
            return;
    }
    defaults.setValue(kLastCrashDateKey, reported);
    defaults.synchronize();
}

void CrashReportingSetup::setup()
{
    static const auto reporter = std::make_shared<SignalCrashReporter>();
    InstallCrashReporter(reporter);
    try {
        if (const std::optional<double> newest = NewestCrashReportTime(platform::LogsFolder()))
            RecordCrashDate(*newest);
    } catch (...) {
        LogCurrentException();
    }
}
