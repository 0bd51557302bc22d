// Two transfer windows on real servers for copies between them: the source
// and the destination are opened with the engine's recording stand-ins,
// connected by each test, and a copy runs commands 19 and 18 on the pair as
// the dispatcher starts them, until both windows rest again.
#pragma once

#include "engine/commands/command_flags.h"
#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/sshd_server.h"
#include "platform/run_loop.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/sftp_window.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace copy_test {

class CopyWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = test_support::InstallEngineFakes();
        InstallEngineClock(nullptr);
        source = test_support::OpenTestWindow();
        destination = test_support::OpenTestWindow();
        ASSERT_TRUE(source && destination);
    }
    void TearDown() override
    {
        source->partner = destination->partner = nullptr;
        test_support::CloseTestWindow(source);
        test_support::CloseTestWindow(destination);
        test_support::RunPendingWork();
        test_support::UninstallEngineFakes();
    }
    static bool Rests(const TransferWindow* tw)
    {
        using namespace WindowState;
        const int16_t state = tw->ludra_state;
        return !tw->polling && (state == IDLE || state == IDLE_DISC || state == NOT_CONNECTED);
    }
    // The window on sftp-server serving `root`, idle in that folder, which
    // is also its home.
    static void ConnectToSftpServer(TransferWindow* tw, const std::filesystem::path& root)
    {
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        ASSERT_TRUE(test_support::ConnectSftpWindow(tw, test_peers::SftpServerCommand(root), "tester", "127.0.0.1",
                                                    22));
        SetTextField(tw->work_dir, root.string());
        SetTextField(tw->list_dir, root.string());
        SetTextField(tw->home_dir, root.string());
        test_support::RunPendingWork();
    }
    // The source's list: names with their kind codes, sizes unknown.
    static CodedFFnameList Entries(const std::vector<std::pair<std::string, int16_t>>& items)
    {
        CodedFFnameList entries;
        for (const auto& [name, code] : items) {
            CodedFFname entry;
            entry.SetName(name.c_str());
            entry.code = code;
            entry.size = -1;
            entries.Append(entry);
        }
        return entries;
    }
    // Runs the copy of the entries (with the command flags, in the transfer
    // mode); true when both windows came to rest and the pair was unlinked.
    bool RunCopy(const CodedFFnameList& entries, uint64_t flags = 0, const std::string& mode = "Binary")
    {
        source->namelist = std::make_shared<CodedFFnameList>(entries);
        source->download_mode = mode;
        source->cmd_flags = flags;
        destination->cmd_flags = flags;
        source->partner = destination;
        destination->partner = source;
        destination->cur_cmd = cmd_TransferPut;
        source->cur_cmd = cmd_TransferGet;
        test_support::EngineCalls().clear();
        do_command_now(destination);
        do_command_now(source);
        return platform::RunLoop::Main().runUntil(
            [&] { return Rests(source) && Rests(destination) && source->partner == nullptr; },
            std::chrono::seconds(60));
    }
    // A mirror of the source's folder onto the destination's.
    bool RunMirror(bool deleteStrays)
    {
        return RunCopy(Entries({{"", FOLDER_FF_CODE}}),
                       cmd_flag::download_mirror | (deleteStrays ? cmd_flag::download_destructive : 0));
    }

    test_support::EngineFakes fakes;
    TransferWindow* source = nullptr;
    TransferWindow* destination = nullptr;
};

}  // namespace copy_test
