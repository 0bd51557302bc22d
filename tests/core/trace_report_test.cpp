/*
 * Checks the stack trace reports that BacktraceLog writes: their layout, the addresses and images
 * they name, the notice in the shared log, the limit on kept reports and flushing during exit.
 * Tests find a new report by listing the logs folder before and after a flush. Addresses are
 * compared with what readelf and addr2line say about the running executable. For the exit test the
 * program starts itself again with an environment variable set, and that child does its work
 * before main.
 */
#include "core/backtrace_log.h"
#include "core/log_object.h"
#include "core/logging.h"
#include "log_test_support.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <link.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Utilities;

// Copied by the exit test to build the environment of its child.
extern char** environ;

// Records the stack from a function of its own, so that the report must hold
// a frame that the binary tools map back to it. External linkage puts it in
// the dynamic symbol table; the empty statement after the call keeps the
// call from becoming a jump that would leave no frame.
[[gnu::noinline]] void RecordStackInNamedFunction(BacktraceLog& log)
{
    log.addCurrentBacktrace();
    asm volatile("" ::: "memory");
}

namespace {

// Resolves the link to the real path, which is the form the image list must show.
std::string ExecutablePath()
{
    return std::filesystem::canonical("/proc/self/exe").string();
}

// Returns how far the main program was moved from its link-time addresses when it was loaded.
// Binary tools know only the link-time ones, so this is subtracted before asking them.
std::uintptr_t MainProgramLoadBias()
{
    std::uintptr_t bias = 0;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* context) {
            *static_cast<std::uintptr_t*>(context) = info->dlpi_addr;
            // Any nonzero value ends the iteration, so later libraries cannot overwrite the
            // result.
            return 1;  // the main program comes first
        },
        &bias);
    return bias;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Returns the lines below the heading down to the end of the report. A missing heading gives an
// empty vector, which callers must rule out before they use front() or back().
std::vector<std::string> After(const std::vector<std::string>& lines, const std::string& heading)
{
    auto at = std::find(lines.begin(), lines.end(), heading);
    return at == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, lines.end());
}

// The child of the exit-path test: it makes the trace writer at start-up,
// as the program does, then registers an exit handler that flushes with
// wait, and leaves through exit() while a report queued without waiting
// may still be in writing. It runs before main, so no test runs in it.
const bool kRanAsExitChild = [] {
    // In an ordinary run the variable is not set and start-up goes on to the tests.
    if (std::getenv("LUDRA_TRACE_EXIT_CHILD") == nullptr) return false;
    BacktraceLog& log = Logging::shared().backtraceLog();
    // Exit handlers and the destructors of static objects run in reverse order. Registering after
    // the writer was obtained makes the handler run before the destructor of any static object
    // built by then.
    std::atexit([] {
        BacktraceLog& writer = Logging::shared().backtraceLog();
        writer.addCurrentBacktrace();
        writer.flush("Exiting due to exit()", true);
    });
    log.addCurrentBacktrace();
    log.flush("before exit", false);
    // Leaves during static initialization with a status that the parent test checks for.
    std::exit(70);
}();

}  // namespace

// Follows one recorded frame through the report: its address must lie within the listed range of
// the main executable, and addr2line must map it back to the function that recorded it.
TEST(TraceReport, HoldsHeaderStacksAndImagesThatTheBinaryToolsAgreeWith)
{
    BacktraceLog& log = Logging::shared().backtraceLog();
    const auto folder = log.logFileManager().logsFolder();
    const auto before = log_test::TraceReports(folder);
    RecordStackInNamedFunction(log);
    const auto report = log_test::FlushAndReadReport(log, "The test failed", "on purpose");
    ASSERT_FALSE(report.empty());
    // The folder keeps a bounded number of reports: an earlier run's may
    // have made room for this one.
    size_t added = 0;
    for (const auto& file : log_test::TraceReports(folder)) added += before.contains(file) ? 0 : 1;
    EXPECT_EQ(added, 1u) << "exactly one new report";

    const std::string pid = std::to_string(::getpid());
    const std::vector<std::string> header(report.begin(), report.begin() + std::min<std::size_t>(report.size(), 10));
    EXPECT_EQ(header[0], "Process:               core_trace_report_test [" + pid + "]");
    EXPECT_EQ(header[1], "Identifier:            com.ludralabs.Ludra");
    // The version varies between builds, so only its shape is checked: one word, then another in
    // parentheses.
    EXPECT_TRUE(std::regex_match(header[2], std::regex(R"(Version:               \S+ \(\S+\))"))) << header[2];
    EXPECT_EQ(header[3], "Code Type:             X86-64");
    EXPECT_EQ(header[4], "Responsible:           core_trace_report_test [" + pid + "]");
    EXPECT_EQ(header[5], " ");
    EXPECT_EQ(header[6], "Message:               The test failed");
    EXPECT_EQ(header[7], "Explanation:           on purpose");
    EXPECT_EQ(header[8], " ");
    EXPECT_TRUE(header[9].starts_with("Stack 0:: Recorded at ")) << header[9];

    // The frame of the named function, its image column renamed to the bundle.
    std::smatch frame;
    const std::regex framePattern(R"(\d+\s+com\.ludralabs\.Ludra\s0x([0-9a-f]+) RecordStackInNamedFunction.* \+ \d+)");
    auto frameLine = std::find_if(report.begin(), report.end(), [&](const std::string& line) {
        return std::regex_match(line, frame, framePattern);
    });
    ASSERT_NE(frameLine, report.end()) << "no frame of RecordStackInNamedFunction";
    // The match holds iterators into the string it was made from, so it is taken from the line
    // inside the report, which lives to the end of the test.
    std::regex_match(*frameLine, frame, framePattern);
    const std::uint64_t address = std::stoull(frame[1].str(), nullptr, 16);

    // The main executable heads the image list, with its build id.
    const auto images = After(report, "Binary Images:");
    ASSERT_FALSE(images.empty());
    std::smatch image;
    // Groups in order: first address, last address, version, build id and path.
    ASSERT_TRUE(std::regex_match(images.front(), image,
                                 std::regex(R"( *0x([0-9a-f]+) -  *0x([0-9a-f]+) \+com\.ludralabs\.Ludra \((.*)\) <([0-9a-f]+)> (.*))")))
        << images.front();
    EXPECT_EQ(image[5].str(), ExecutablePath());
    const std::uint64_t textStart = std::stoull(image[1].str(), nullptr, 16);
    const std::uint64_t textEnd = std::stoull(image[2].str(), nullptr, 16);
    EXPECT_LE(textStart, address);
    EXPECT_LE(address, textEnd);

    const auto notes = test_support::RunCommand("readelf -n " + Quoted(ExecutablePath()));
    EXPECT_NE(notes.output.find("Build ID: " + image[4].str()), std::string::npos) << notes.output;

    char offset[32];
    // With a bias of 0x555555554000, for example, the address 0x555555556234 becomes 0x2234, the
    // one the symbol table uses.
    std::snprintf(offset, sizeof offset, "0x%llx", static_cast<unsigned long long>(address - MainProgramLoadBias()));
    // With -f the function name comes first in the output, and -C turns the mangled C++ name into
    // the readable one.
    const auto symbol = test_support::RunCommand("addr2line -f -C -e " + Quoted(ExecutablePath()) + " " + offset);
    EXPECT_TRUE(symbol.output.starts_with("RecordStackInNamedFunction")) << symbol.output;

    EXPECT_GT(images.size(), 1u) << "the libraries are listed too";
    // The question marks in the pattern are escaped because two of them before a closing
    // parenthesis could be read as a trigraph.
    EXPECT_TRUE(std::any_of(images.begin(), images.end(),
                            [](const std::string& line) { return line.find(" libc.so.6 (\?\?\?) <") != std::string::npos; }));
}

TEST(TraceReport, FlushWithoutStacksWritesHeaderAndImagesAndTheNoticeAfterIt)
{
    BacktraceLog& log = Logging::shared().backtraceLog();
    // Uses up stacks that earlier tests may have left in the shared log, so that the next report
    // has none.
    log.flush("clearing", false);
    auto notices = std::make_shared<log_test::RecordingLogger>();
    Log::shared().addLogger(notices);
    const auto report = log_test::FlushAndReadReport(log, "Caf\xC3\xA9 failed");
    Log::shared().removeLogger(notices);

    // The report writes é as an escape, while the notice checked below keeps it as UTF-8.
    EXPECT_EQ(report.at(6), "Message:               Caf\\u00e9 failed");
    EXPECT_EQ(report.at(7), "Explanation:           <none>");
    EXPECT_EQ(report.at(8), " ");
    // Two blank lines in a row: the stacks would stand between the header and the image list, and
    // there are none.
    EXPECT_EQ(report.at(9), " ");
    EXPECT_EQ(report.at(10), "Binary Images:");
    EXPECT_TRUE(std::none_of(report.begin(), report.end(), [](const std::string& line) { return line.starts_with("Stack "); }));

    const auto texts = notices->texts();
    ASSERT_FALSE(texts.empty()) << "the notice is logged before a waiting flush returns";
    const std::regex noticePattern("Stack trace recording to \xE2\x80\x9C(.*) trace\\.txt\xE2\x80\x9D\n"
                                   "Initiated by: Caf\xC3\xA9 failed \\(<none>\\)");
    EXPECT_TRUE(std::regex_match(texts.back(), noticePattern)) << texts.back();
}

TEST(TraceReport, WriteFailureIsNotedInTheSharedLogAndNeverReachesTheCaller)
{
    // A logs folder inside a regular file can never be made, not even by root.
    const auto blocker = test_support::MakeScratchFolder() / "a file";
    test_support::WriteFile(blocker, "not a folder");
    // A log of its own, so that the failing folder does not affect the shared one.
    BacktraceLog log(std::make_unique<LogFileManager>(blocker / "Logs"));
    log.addCurrentBacktrace();
    auto notices = std::make_shared<log_test::RecordingLogger>();
    Log::shared().addLogger(notices);
    // Waiting makes sure that the failure has been noted before the logger is removed.
    EXPECT_NO_THROW(log.flush("cannot be written", true));
    Log::shared().removeLogger(notices);

    const auto texts = notices->texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Stack trace recording failed due to an unknown error");
}

TEST(TraceReport, FiftyOneFlushesKeepTheNewestFifty)
{
    BacktraceLog& log = Logging::shared().backtraceLog();
    const auto folder = log.logFileManager().logsFolder();
    std::vector<std::filesystem::path> made;
    for (int i = 0; i < 51; ++i) {
        // Listed again on each turn, so that made holds the paths in the order they were written.
        // Waiting in the flush ensures that the file is there when the folder is read.
        const auto before = log_test::TraceReports(folder);
        log.flush("flush " + std::to_string(i), true);
        for (const auto& path : log_test::TraceReports(folder)) {
            if (!before.contains(path)) made.push_back(path);
        }
    }
    // Also shows that quick flushes in a row do not reuse a file name.
    ASSERT_EQ(made.size(), 51u);
    const auto kept = log_test::TraceReports(folder);
    EXPECT_EQ(kept.size(), 50u);
    EXPECT_FALSE(kept.contains(made.front())) << "the oldest report went";
    // made[1] to made[50] are the fifty kept reports, which leaves no room for any from before the
    // test.
    for (std::size_t i = 1; i < made.size(); ++i) EXPECT_TRUE(kept.contains(made[i])) << made[i];
}

TEST(TraceReport, ExitHandlerThatFlushesWithWaitLeavesItsReport)
{
    const auto folder = Logging::shared().backtraceLog().logFileManager().logsFolder();
    const auto before = log_test::TraceReports(folder);

    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
    environment.emplace_back("LUDRA_TRACE_EXIT_CHILD=1");
    // Pointers are taken after the last string was added; growing the vector later could move the
    // strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    // Both arrays handed to posix_spawn must end with a null pointer.
    envp.push_back(nullptr);
    std::string program = ExecutablePath();
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 70);

    std::vector<std::string> exitReport;
    // The child may leave two reports, one flushed before exit and one from the handler, so the
    // right one is picked by its message.
    for (const auto& path : log_test::TraceReports(folder)) {
        if (before.contains(path)) continue;
        auto lines = log_test::Lines(test_support::ReadFile(path));
        if (std::find(lines.begin(), lines.end(), "Message:               Exiting due to exit()") != lines.end()) {
            exitReport = lines;
        }
    }
    ASSERT_FALSE(exitReport.empty()) << "no report from the exit handler";
    EXPECT_TRUE(exitReport.at(9).starts_with("Stack 0:: Recorded at "));
    const auto images = After(exitReport, "Binary Images:");
    ASSERT_FALSE(images.empty()) << "the report was written to its end";
    // A path in the last line shows that the image list was not cut off in the middle.
    EXPECT_TRUE(images.back().find("/") != std::string::npos) << images.back();
}
