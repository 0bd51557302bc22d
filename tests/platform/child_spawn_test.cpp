// Children start with no signal blocked and every signal at its default
// action, whatever the program runs with: this program blocks the quit
// signals as the program does (program_signal_mask.cpp), and ignores
// SIGINT, SIGQUIT and SIGHUP as a program started in the background does.
// Each way the platform starts a child is asked what the child started
// with.
#include "platform/child_spawn.h"
#include "platform/desktop_apps.h"
#include "platform/value.h"
#include "support/child_signal_state.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool ProgramBlocksSIGTERM()
{
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    return sigismember(&blocked, SIGTERM) == 1;
}

// Spawns and waits for the child, so that its report is written.
bool SpawnAndWait(const char* program, std::vector<std::string> arguments, platform::ProgramLookup lookup)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (platform::SpawnChild(pid, program, nullptr, argv.data(), environ, lookup) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ChildSpawn, ChildrenStartWithNothingBlockedOrIgnored)
{
    ASSERT_TRUE(ProgramBlocksSIGTERM()) << "this program does not run with the program's signal mask";
    const test_support::IgnoredAsInTheBackground background;
    const fs::path folder = test_support::MakeScratchFolder();
    const fs::path reporter = test_support::MakeSignalReporter(folder);
    const fs::path entry = folder / "reporter.desktop";
    test_support::WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Reporter\nExec=" + reporter.string() +
                                       " %f\n");

    struct Case {
        const char* how;
        std::function<bool(const fs::path& report)> start;
    };
    const Case cases[] = {
        {"posix_spawn of a path",
         [&](const fs::path& report) {
             return SpawnAndWait(reporter.c_str(), {reporter.string(), report.string()},
                                 platform::ProgramLookup::ExactPath);
         }},
        {"posix_spawnp of a name on PATH",
         [&](const fs::path& report) {
             return SpawnAndWait("sh", {"sh", reporter.string(), report.string()}, platform::ProgramLookup::SearchPath);
         }},
        {"a desktop entry launched through GIO",
         [&](const fs::path& report) {
             const std::optional<platform::DesktopApp> app = platform::DesktopAppFromFile(entry);
             return app && platform::LaunchDesktopApp(*app, {platform::Url::FromFilePath(report.string())->text()}).ok();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path report = folder / (std::string(c.how) + ".report");
        ASSERT_TRUE(c.start(report));
        const std::optional<test_support::ChildSignalState> state = test_support::WaitForSignalReport(report);
        ASSERT_TRUE(state) << "no report from the child";
        EXPECT_EQ(state->blocked, 0u) << std::hex << "blocked: 0x" << state->blocked;
        EXPECT_EQ(state->ignored, 0u) << std::hex << "ignored: 0x" << state->ignored;
    }
}

}  // namespace
