// Drives a transfer window through the recursive commands against a real
// SFTP server (OpenSSH's sftp-server run as the engine's child, or sshd):
// the window is connected and idle in the server's folder, a command runs
// with do_command_now, and the test waits until the window rests again.
#pragma once

#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "model/protocol.h"
#include "peers/ftp_peer_server.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/sshd_server.h"
#include "platform/run_loop.h"
#include "support/timed_wake.h"
#include "prefs/preference_settings.h"
#include "prefs/preferences_table.h"
#include "protocol/sftp/sftp.h"
#include "support/engine/engine_fakes.h"
#include "support/test_home.h"
#include "support/engine/window_login.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace walk_test {

// A file with the text, its folders made first.
inline void Write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Every item below the folder, relative, links included (not followed), sorted.
inline std::vector<std::string> Items(const std::filesystem::path& folder)
{
    std::vector<std::string> items;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        items.push_back(item.path().lexically_relative(folder).string());
    std::sort(items.begin(), items.end());
    return items;
}

// How many of `wanted` nested folders named "d" fit below the server folder
// `base` with `tail` more bytes after them: the engine skips server paths of
// sizeof(TransferWindow::work_dir) bytes or more, and the test's home can be
// anywhere (its canonical path can be long).
inline int LevelsThatFit(const std::filesystem::path& base, int wanted, size_t tail = 0)
{
    const size_t limit = sizeof(TransferWindow::work_dir) - 1;
    const size_t used = base.string().size() + tail;
    return std::min(wanted, used < limit ? int((limit - used) / 2) : 0);
}

// `base` with `levels` nested folders named "d" below it.
inline std::filesystem::path NestedFolders(std::filesystem::path base, int levels)
{
    for (int level = 0; level < levels; ++level) base /= "d";
    return base;
}

inline bool& Woken()
{
    static bool woken = false;
    return woken;
}
inline void WakeNow(GFTP*, uint32_t) { Woken() = true; }
inline void WakeAt(GFTP*, uint32_t tick, uint32_t)
{ test_support::SetFlagAtTick(Woken(), tick); }
inline void CancelWake(GFTP*, uint32_t) {}

class WalkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = test_support::InstallEngineFakes();
        InstallEngineClock(nullptr);  // the engine's real timers
        InstallPreferenceSettings();
        PreferredEncoding.Set(0x08000100);  // names on the wire are UTF-8
        tw = test_support::OpenTestWindow();
        ASSERT_NE(tw, nullptr);
        root = std::filesystem::canonical(test_support::MakeScratchFolder("walk"));
    }
    void TearDown() override
    {
        test_support::CloseTestWindow(tw);
        test_support::RunPendingWork();
        test_support::UninstallEngineFakes();
    }

    // Connects to sftp-server started in `root`.
    void ConnectToSftpServer()
    {
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        auto engine = std::make_unique<SFTP>();
        engine->SetChildCommand(test_peers::SftpServerCommand(root));
        Adopt(std::move(engine), "tester", 22);
    }

    // Connects through ssh to the server, whose user root is the folder.
    void ConnectToSshd(test_peers::SshdServer& server, const std::vector<std::string>& moreOptions = {})
    {
        auto engine = std::make_unique<SFTP>();
        std::vector<std::string> options = server.clientOptions();
        options.insert(options.end(), moreOptions.begin(), moreOptions.end());
        engine->SetSSHOptions(options);
        root = std::filesystem::canonical(server.userRoot());
        SetTextField(tw->hostname, server.host());
        Adopt(std::move(engine), server.login(), server.port());
    }

    // Logs in to the FTP server as its account, as a window connects, and
    // waits until the window rests in the account's folder.
    void ConnectToFtp(test_peers::FtpPeerServer& server)
    {
        ConnectToFtpAt(server.port(), server.account().name, server.account().password, server.userRoot());
    }
    // The same for any FTP server on 127.0.0.1 whose login starts in `folder`.
    void ConnectToFtpAt(uint16_t port, const std::string& user, const std::string& password,
                        const std::filesystem::path& folder)
    {
        root = std::filesystem::canonical(folder);
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", port, user, password, "", nullptr);
        ASSERT_EQ(test_support::StartWindowLogin(tw, spec), 0);
        ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return Resting(); }, std::chrono::seconds(30)));
        ASSERT_EQ(tw->ludra_state, WindowState::IDLE);
        SetTextField(tw->home_dir, tw->work_dir);
    }

    // Runs the command on the names in the window's folder; true when the
    // window came to rest within the time.
    // Names as the file list gives them: a kind unknown, with the size
    // when known (-1 otherwise); the empty name is the folder the window is
    // in, built as the start folder is (a folder entry).
    struct Name {
        Name(const char* text, int64_t bytes = -1) : name(text), size(bytes) {}
        Name(const std::string& text, int64_t bytes = -1) : name(text), size(bytes) {}
        std::string name;
        int64_t size;
    };
    bool Run(uint32_t command, const std::vector<Name>& names, std::chrono::seconds limit = std::chrono::seconds(60),
             uint64_t flags = 0)
    {
        tw->cmd_flags = flags;
        tw->namelist = std::make_shared<CodedFFnameList>();
        for (const Name& name : names) {
            CodedFFname entry;
            entry.SetName(name.name.c_str());
            entry.code = name.name.empty() ? FOLDER_FF_CODE : UNKNOWN_FF_CODE;
            entry.size = name.size;
            tw->namelist->Append(entry);
        }
        tw->cur_cmd = command;
        test_support::EngineCalls().clear();
        do_command_now(tw);
        return platform::RunLoop::Main().runUntil([&] { return Resting(); }, limit);
    }
    // Moves the connection to the folder (absolute), as a change of folder
    // would; true when the server went there.
    bool ChangeFolder(const std::filesystem::path& folder)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const DomainError result = tw->protocol->ftp_cwd(folder.c_str());
            if (!result.IsInProgress()) {
                if (result) return false;
                break;
            }
            if (std::chrono::steady_clock::now() > limit) return false;
            platform::RunLoop::Main().runUntil([] { return false; }, std::chrono::milliseconds(5));
        }
        SetTextField(tw->work_dir, folder.string());
        SetTextField(tw->list_dir, folder.string());
        return true;
    }
    bool Resting() const
    {
        using namespace WindowState;
        const int16_t state = tw->ludra_state;
        return !tw->polling && (state == IDLE || state == NOT_CONNECTED || state == IDLE_DISC);
    }
    // The error sheets shown, as "ErrorSheet <code> <message>".
    std::vector<std::string> Errors() const { return test_support::EngineCallsStartingWith("ErrorSheet"); }

    test_support::EngineFakes fakes;
    TransferWindow* tw = nullptr;
    std::filesystem::path root;

private:
    void Adopt(std::unique_ptr<SFTP> engine, const std::string& user, uint16_t port)
    {
        engine->SetCallbacks(WakeNow, WakeAt, CancelWake, 0);
        char password[100] = {};
        const std::string host = tw->hostname[0] != '\0' ? tw->hostname : "127.0.0.1";
        for (;;) {
            Woken() = false;
            const DomainError result = engine->ftp_open(host.c_str(), port, user.c_str(), password, 3, false, false);
            if (!result.IsInProgress()) {
                ASSERT_FALSE(result) << engine->ftp_server_message();
                break;
            }
            ASSERT_TRUE(platform::RunLoop::Main().runUntil([] { return Woken(); }, std::chrono::seconds(20)));
        }
        tw->protocol = std::move(engine);
        set_protocol_callbacks(tw);
        tw->connection_type = 3;
        SetTextField(tw->hostname, host);
        SetTextField(tw->username, user);
        SetTextField(tw->work_dir, root.string());
        SetTextField(tw->list_dir, root.string());
        SetTextField(tw->home_dir, root.string());
        tw->info_valid = true;
        tw->work_dir_valid = true;
        tw->file_list_valid = true;
        set_state(tw, WindowState::IDLE);
        test_support::RunPendingWork();
    }
};

}  // namespace walk_test
