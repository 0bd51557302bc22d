// A transfer window lists a folder of 100,000 files on sshd, and curl lists
// the same folder on the same server, in one run. For the window it reports
// the longest run-loop pass while the listing is read (an upper bound on the
// longest poll step, which must stay under 300 ms) and the total time.
// Run by hand as root (sshd switches to the login's account):
//   build/bench/navigation_listing_bench [--benchmark_repetitions=N]
#include "engine/walk/dir_stack.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/curl_client.h"
#include "peers/sshd_server.h"
#include "platform/run_loop.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/sftp_window.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEntries = 100000;

test_peers::SshdServer* sServer = nullptr;
TransferWindow* sWindow = nullptr;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void EngineListsTheFolder(benchmark::State& state)
{
    TransferWindow* tw = sWindow;
    platform::RunLoop& loop = platform::RunLoop::Main();
    double longest = 0;
    for (auto _ : state) {
        invalidate_file_list(tw);
        set_state(tw, WindowState::GETTING_LIST);
        poll_soon(tw);
        while (tw->ludra_state != WindowState::IDLE) {
            // Only the pass's work is timed, not the wait for its events.
            pollfd ready{loop.descriptor(), POLLIN, 0};
            ::poll(&ready, 1, 100);
            const auto before = Clock::now();
            if (loop.dispatchPending() > 0) longest = std::max(longest, Milliseconds(Clock::now() - before));
        }
        if (tw->file_list->Count() != kEntries) state.SkipWithError("the listing is incomplete");
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["entries"] = tw->file_list->Count();
}

void CurlListsTheFolder(benchmark::State& state)
{
    const std::string url = "sftp://127.0.0.1:" + std::to_string(sServer->port()) + sServer->userRoot().string() + "/";
    for (auto _ : state) {
        const auto result = test_peers::RunCurl({"-s", "--insecure", "--key", sServer->userKeyFile().string(),
                                                 "--pubkey", sServer->userKeyFile().string() + ".pub", "-u",
                                                 sServer->login() + ":", "--max-time", "120", url});
        if (result.status != 0) state.SkipWithError("curl failed");
        state.counters["entries"] = double(std::count(result.output.begin(), result.output.end(), '\n'));
    }
}

void MakeEntries(const fs::path& folder)
{
    char name[32];
    for (int index = 0; index < kEntries; ++index) {
        std::snprintf(name, sizeof name, "file-%06d.txt", index);
        const int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

TEST(NavigationListing, HundredThousandEntries)
{
    test_peers::SshdServer server;
    MakeEntries(server.userRoot());
    ASSERT_TRUE(server.start());
    sServer = &server;

    test_support::InstallEngineFakes();
    InstallEngineClock(nullptr);  // real ticks: the 15-tick budget counts
    TransferWindow* tw = test_support::OpenTestWindow();
    ASSERT_NE(tw, nullptr);
    ASSERT_TRUE(test_support::ConnectSFTPWindow(tw, server.clientOptions(), server.host(), server.port(),
                                                server.login()));
    tw->work_dir_valid = true;
    SetTextField(tw->work_dir, server.userRoot().string());
    sWindow = tw;

    benchmark::RegisterBenchmark("EngineListsTheFolder", EngineListsTheFolder)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("CurlListsTheFolder", CurlListsTheFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    test_support::CloseTestWindow(tw);
    test_support::UninstallEngineFakes();
}

}  // namespace
