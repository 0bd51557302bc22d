// Runs a helper program to its end in each way a process can end and
// counts the trace reports it leaves in its own state folder.
#include "core/report_files.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProcessEndReportTest, EachWayOfEndingLeavesItsReportAndANormalQuitNone)
{
    struct Case {
        const char* mode;
        int status;
        size_t reports;
        std::vector<std::string> reportHolds;
    };
    const Case cases[] = {
        {"throw-and-catch", 0, 1, {"could not be completed because", "Stack 1::"}},
        {"exit-0", 0, 0, {}},
        {"exit-70", 70, 1, {"Exiting due to exit()"}},
        {"terminate", 134, 1, {"Exiting due to terminate()"}},
        {"uncaught", 134, 1, {"Exiting due to terminate()", "std::runtime_error", "nobody caught this"}},
        {"abort", 134, 1, {"Crashed on signal SIGABRT", "Stack 0::", "Binary Images:"}},
        {"fault", 139, 1, {"Crashed on signal SIGSEGV", "address 0x", "exception_report_helper"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto stateHome = test_support::MakeScratchFolder(c.mode);
        // Under AddressSanitizer the program's own crash handler is the one
        // tested, not the sanitizer's.
        const auto result = test_support::RunCommand(
            "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:handle_segv=0:handle_sigbus=0\" XDG_STATE_HOME='" + stateHome.string() +
            "' '" + EXCEPTION_REPORT_HELPER + "' " + c.mode + " 2>/dev/null");
        EXPECT_EQ(result.status, c.status);
        const auto reports = core_test::ReportFiles(core_test::ReportFolder(stateHome));
        ASSERT_EQ(reports.size(), c.reports);
        if (reports.empty()) continue;
        const std::string report = core_test::FileText(reports.front());
        for (const auto& text : c.reportHolds) {
            EXPECT_NE(report.find(text), std::string::npos) << text << " not in\n" << report;
        }
    }
}

}  // namespace
