// Crash reporting: a test crash is a real crash through the crash handler,
// which writes its trace report, and the next launch raises
// "lastCrashDate" to the newest crash report's time (a later stored date
// stays; reports that tell of no crash do not count).
#include "core/debug_services.h"
#include "core/exception_logging.h"
#include "core/logging.h"
#include "platform/folders.h"
#include "platform/user_defaults.h"
#include "platform/value.h"
#include "support/test_home.h"
#include "ui/shell/crash_reporting.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Checks how crash reports on disk become the stored "lastCrashDate". The first test gives
// NewestCrashReportTime a folder of made-up reports with chosen modification times, and the second
// hands times straight to RecordCrashDate. The third forks a child that really crashes, then runs
// CrashReportingSetup::setup() in the parent as the next launch would. The last two share one key
// in the application's defaults domain, so each removes it before it starts.
platform::UserDefaults& Defaults() { return platform::UserDefaults::Domain(platform::kApplicationDomain); }

double StoredCrashDate()
{
    const platform::DateRef date = platform::As<platform::Date>(Defaults().copyValue("lastCrashDate"));
    // The stored date counts from 2001 and the tests count Unix seconds; 978307200 seconds lie
    // between the two, so 789040800 reads back as 1767348000. A null date gives -1, which no test
    // expects.
    return date ? date->secondsSince2001() + 978307200.0 : -1;
}

void WriteReport(const fs::path& file, const char* message, double unixSeconds)
{
    test_support::WriteFile(file, std::string("Process:               ludra [1]\nMessage:               ") + message +
                                      "\n");
    // The first entry is the access time and the second the modification time. Setting them here
    // lets a test choose a report's age whatever the order of writing.
    const timeval times[2] = {{long(unixSeconds), 0}, {long(unixSeconds), 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

std::set<fs::path> Reports(const fs::path& folder)
{
    std::set<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().string().ends_with(" trace.txt")) reports.insert(entry.path());
    return reports;
}

TEST(CrashReporting, TheNewestCrashReportCountsWhateverTheOrder)
{
    const fs::path folder = test_support::MakeScratchFolder("reports");
    WriteReport(folder / "2026-01-02 10-00-00.000001 trace.txt", "Crashed on signal SIGSEGV", 1767348000);
    WriteReport(folder / "2026-01-01 10-00-00.000001 trace.txt", "Exiting due to terminate()", 1767261600);
    // A logged exception is no crash, however new.
    WriteReport(folder / "2026-01-03 10-00-00.000001 trace.txt", "Could not list the folder", 1767434400);
    // The message tells of a crash and the time is the latest so far, so only the missing "
    // trace.txt" ending keeps this file from counting.
    WriteReport(folder / "2026-01-04 notes.txt", "Crashed on signal SIGSEGV", 1767520800);
    fs::create_directory(folder / "2026-01-05 10-00-00.000001 trace.txt");
    const std::optional<double> newest = NewestCrashReportTime(folder);
    ASSERT_TRUE(newest.has_value());
    EXPECT_DOUBLE_EQ(*newest, 1767348000);
    EXPECT_FALSE(NewestCrashReportTime(test_support::MakeScratchFolder("empty")).has_value());
}

TEST(CrashReporting, AStoredLaterDateStays)
{
    Defaults().removeValue("lastCrashDate");
    RecordCrashDate(1767348000);
    EXPECT_DOUBLE_EQ(StoredCrashDate(), 1767348000);
    RecordCrashDate(1767261600);
    EXPECT_DOUBLE_EQ(StoredCrashDate(), 1767348000) << "an earlier report leaves the date";
    RecordCrashDate(1767434400);
    EXPECT_DOUBLE_EQ(StoredCrashDate(), 1767434400);
    EXPECT_FALSE(Defaults().copyValue("lastCrashSentDate"));
}

TEST(CrashReporting, ATestCrashLeavesAReportWhoseTimeTheNextLaunchRecords)
{
    Defaults().removeValue("lastCrashDate");
    Defaults().synchronize();
    const fs::path logs = platform::LogsFolder();
    // The logs folder may already hold reports, so the child's own is found as the difference
    // between this set and a second listing.
    const std::set<fs::path> before = Reports(logs);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The crashing process as start-up makes it.
        Utilities::Logging::shared().setup();
        InitializeExceptionLogging();
        CrashReportingSetup::setup();
        // Should this return, the _exit below ends the child with status 0. The child then cannot
        // run on into the parent's half of the test, and the WIFSIGNALED check fails.
        CrashReporting::testCrash();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the test crash ended the process with status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::set<fs::path> added;
    for (const fs::path& report : Reports(logs))
        if (before.count(report) == 0) added.insert(report);
    ASSERT_EQ(added.size(), 1u) << "one trace report of the crash";
    struct stat written {};
    ASSERT_EQ(::stat(added.begin()->c_str(), &written), 0);

    // The next launch.
    platform::UserDefaults::ResetAllForTesting();
    CrashReportingSetup::setup();
    // Seconds and nanoseconds are joined into one number: 1767348000 s and 500000000 ns give
    // 1767348000.5. The way through the 2001 count may round the last digits, hence the tolerance
    // of a millisecond.
    EXPECT_NEAR(StoredCrashDate(), double(written.st_mtim.tv_sec) + written.st_mtim.tv_nsec / 1e9, 1e-3);
}

}  // namespace
