// What start-up records and writes: the system version's packed form and
// text, the build text of os-release, the long name cut at a character,
// the first launch line; and a step that throws, which leaves one trace
// report, its message on standard error and status 1.
#include "app/start_up_failure.h"
#include "app/start_up_values.h"
#include "app/system_version.h"
#include "platform/folders.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(SystemVersion, PackedAndWritten)
{
    struct Case {
        const char* release;
        uint32_t packed;
        const char* text;
    };
    // Whatever follows the third number is ignored, so the 18 in "6.1.0-18-amd64" does not count.
    // Absent parts are zero, down to "0.0" for an empty release.
    const Case cases[] = {
        {"10.15.0", 0x101500, "10.15"},
        {"10.15.7", 0x101507, "10.15.7"},
        {"11.2.3", 0x110203, "11.2.3"},
        {"10.9.5", 0x100905, "10.9.5"},
        {"11.0.0", 0x110000, "11.0"},
        {"6.1.0-18-amd64", 0x060100, "6.1"},
        {"6.18.44+deb13-amd64", 0x061844, "6.18.44"},
        {"5.4", 0x050400, "5.4"},
        {"", 0, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        const app::SystemVersion version = app::ParseSystemRelease(c.release);
        EXPECT_EQ(app::PackSystemVersion(version), c.packed);
        EXPECT_EQ(app::SystemVersionText(version), c.text);
    }
}

TEST(SystemVersion, BuildTextFromOsRelease)
{
    // VERSION_ID serves when there is no BUILD_ID; the next case shows BUILD_ID winning when both
    // are there. Quotes of either kind are taken off.
    EXPECT_EQ(app::SystemBuildText("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"), "12");
    EXPECT_EQ(app::SystemBuildText("VERSION_ID=40\nBUILD_ID='20240101.1'\n"), "20240101.1");
    // The key has to match as a whole: VERSION_IDX is not VERSION_ID, and with neither key the
    // text is empty.
    EXPECT_EQ(app::SystemBuildText("VERSION_IDX=1\nNAME=Arch\n"), "");
}

TEST(StartUpValues, TheLongNameIsCutAtACharacterWithin99Bytes)
{
    app::StartUpValues values;
    // 98 ASCII bytes, then a 3-byte character that does not fit.
    values.SetLongApplicationName(std::string(98, 'a') + "\u20ac tail");
    // 98 + 3 bytes would make 101, so the cut falls back to 98 instead of keeping a first byte of
    // the character to fill the 99.
    EXPECT_EQ(std::string(values.longApplicationName), std::string(98, 'a'));
    // Set on the same object, so nothing of the longer name may remain behind the shorter one.
    values.SetLongApplicationName("Ludra 5.0");
    EXPECT_STREQ(values.longApplicationName, "Ludra 5.0");
    values.SetLongApplicationName("");
    EXPECT_STREQ(values.longApplicationName, "");
}

TEST(StartUpValues, TheLaunchLine)
{
    app::StartUpValues values;
    values.SetLongApplicationName("Ludra 5.0");
    values.systemVersionText = "6.1";
    values.systemBuildText = "12";
    EXPECT_EQ(app::LaunchLine(values, "x86_64", "en"), "Ludra 5.0 x86_64 (Desktop) running on Linux 6.1 (12) en\n");
}

std::set<fs::path> TraceReports()
{
    std::set<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(platform::LogsFolder()))
        if (entry.path().string().ends_with(" trace.txt")) reports.insert(entry.path());
    return reports;
}

TEST(StartUpFailure, OneTraceTheMessageAndStatusOne)
{
    ::setenv("LUDRA_UNATTENDED", "1", 1);
    // Reports of earlier runs may lie in the folder; only paths absent from this set count as new.
    const std::set<fs::path> before = TraceReports();
    // Standard error into a file for the length of the call.
    const fs::path captured = fs::temp_directory_path() / ("start-up-failure-" + std::to_string(::getpid()));
    // Text still buffered belongs to the real standard error, so it goes out before descriptor 2
    // is redirected.
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* file = std::fopen(captured.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ::dup2(::fileno(file), 2);
    int status = 0;
    try {
        throw std::runtime_error("the preferences could not be read");
    } catch (...) {
        // Called inside the catch block because it takes no argument: the message can come only
        // from the exception being handled.
        status = app::StartUpFailed();
    }
    // Flushed while descriptor 2 still leads to the file; after the switch back the text would
    // miss it.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(file);
    std::ifstream stream(captured);
    std::stringstream text;
    text << stream.rdbuf();
    // Removed before the checks, so a failing expectation leaves no file behind.
    fs::remove(captured);

    EXPECT_EQ(status, 1);
    EXPECT_NE(text.str().find("Ludra cannot start: "), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("the preferences could not be read"), std::string::npos) << text.str();
    // The report is written on the trace log's own queue.
    std::set<fs::path> added;
    // Polls every 10 ms and stops at the first listing with a new report; after 30 s without one
    // the set stays empty and the check below fails.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (added.empty() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const fs::path& report : TraceReports())
            if (before.count(report) == 0) added.insert(report);
    }
    EXPECT_EQ(added.size(), 1u) << "one trace report";
}

}  // namespace
