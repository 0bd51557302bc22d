// What a child process started with: its blocked signals and the signals
// it ignores, as the kernel shows them (/proc/PID/status, SigBlk and
// SigIgn). The reporter is a small script that writes both lines of its own
// status to the file named by its one argument; a test starts it the way
// the code under test starts its children, then reads the report.
#pragma once

#include "support/test_home.h"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

namespace test_support {

// The signals 1 to 31 (bit n - 1 stands for signal n). glibc's posix_spawn
// leaves its own two internal signals (32 and 33) ignored in every child,
// and the child's C library takes them over again: those are no concern.
inline constexpr uint64_t kStandardSignals = (uint64_t(1) << 31) - 1;

struct ChildSignalState {
    uint64_t blocked = 0;
    uint64_t ignored = 0;  // of the standard signals only
};

// The reporter, made in folder: "<folder>/report-signals".
inline std::filesystem::path MakeSignalReporter(const std::filesystem::path& folder)
{
    const std::filesystem::path script = folder / "report-signals";
    // grep takes the place of the shell that was started, with what the
    // shell started with (a shell blocks every signal while it waits for a
    // child of its own, so its own status could not be read from one).
    WriteFile(script,
              "#!/bin/sh\n"
              "exec grep -E '^Sig(Blk|Ign):' /proc/self/status > \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    return script;
}

// The report once it is there with both lines; nothing after 20 seconds.
inline std::optional<ChildSignalState> WaitForSignalReport(const std::filesystem::path& report)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::regex blockedLine("SigBlk:\\s*([0-9a-f]+)");
    const std::regex ignoredLine("SigIgn:\\s*([0-9a-f]+)");
    while (std::chrono::steady_clock::now() < limit) {
        std::error_code error;
        if (std::filesystem::exists(report, error)) {
            const std::string text = ReadFile(report);
            std::smatch blocked;
            std::smatch ignored;
            if (std::regex_search(text, blocked, blockedLine) && std::regex_search(text, ignored, ignoredLine))
                return ChildSignalState{std::stoull(blocked[1], nullptr, 16),
                                        std::stoull(ignored[1], nullptr, 16) & kStandardSignals};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// While it lives, this process ignores SIGINT and SIGQUIT, as a program
// started in the background by a shell script does (and SIGHUP, as under
// nohup); what it found is restored at its end.
class IgnoredAsInTheBackground {
public:
    IgnoredAsInTheBackground()
    {
        for (int index = 0; index < 3; ++index) mPrevious[index] = std::signal(kSignals[index], SIG_IGN);
    }
    ~IgnoredAsInTheBackground()
    {
        for (int index = 0; index < 3; ++index) std::signal(kSignals[index], mPrevious[index]);
    }
    IgnoredAsInTheBackground(const IgnoredAsInTheBackground&) = delete;
    IgnoredAsInTheBackground& operator=(const IgnoredAsInTheBackground&) = delete;

private:
    static constexpr int kSignals[3] = {SIGINT, SIGQUIT, SIGHUP};
    void (*mPrevious[3])(int) = {};
};

}  // namespace test_support
