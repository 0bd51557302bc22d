// Copies between windows on real FTP servers: vsftpd (promiscuous passive
// and port) and proftpd (foreign addresses allowed) exchange a file
// directly, with nothing relayed through this program; text from an SFTP
// server reaches an FTP server with CR LF line ends.
#include "engine/command_start.h"
#include "engine/commands.h"
#include "engine/do_command.h"
#include "engine/engine_clock.h"
#include "engine/poll_step.h"
#include "engine/transfer_window.h"
#include "engine/window_states.h"
#include "model/protocol.h"
#include "peers/proftpd_server.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/sftp_window.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

namespace {


std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FtpCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = InstallEngineFakes();
        InstallEngineClock(nullptr);
        FancyTransfers.Set(true);
        source = OpenTestWindow();
        destination = OpenTestWindow();
        ASSERT_TRUE(source && destination);
    }
    void TearDown() override
    {
        source->partner = destination->partner = nullptr;
        CloseTestWindow(source);
        CloseTestWindow(destination);
        RunPendingWork();
        UninstallEngineFakes();
    }
    bool Rests(TransferWindow* tw) const
    {
        const int16_t s = tw->ludra_state;
        return !tw->polling && (s == IDLE || s == IDLE_DISC || s == NOT_CONNECTED);
    }
    void ConnectFTP(TransferWindow* tw, test_peers::FtpPeerServer& server)
    {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server.port(),
                                                       server.account().name, server.account().password, "", nullptr);
        CommandRequest request;
        request.command = cmd_Refresh;
        request.window = tw;
        request.item = boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
        ASSERT_EQ(do_command(request), 0);
        poll_soon(tw);
        ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return Rests(tw); }, std::chrono::seconds(30)));
        ASSERT_EQ(tw->ludra_state, IDLE);
    }
    // The window on sftp-server serving `root`, idle in that folder, which
    // is also its home.
    void ConnectSFTP(TransferWindow* tw, const fs::path& root)
    {
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        ASSERT_TRUE(ConnectSftpWindow(tw, test_peers::SftpServerCommand(root), "tester", "127.0.0.1", 22));
        SetTextField(tw->work_dir, root.string());
        SetTextField(tw->list_dir, root.string());
        SetTextField(tw->home_dir, root.string());
        RunPendingWork();
    }
    bool Copy(const std::string& name, const std::string& mode)
    {
        CodedFFname entry;
        entry.SetName(name.c_str());
        entry.code = DOC_FF_CODE;
        entry.size = -1;
        source->namelist = std::make_shared<CodedFFnameList>();
        source->namelist->Append(entry);
        source->download_mode = mode;
        source->partner = destination;
        destination->partner = source;
        destination->cur_cmd = cmd_TransferPut;
        source->cur_cmd = cmd_TransferGet;
        EngineCalls().clear();
        do_command_now(destination);
        do_command_now(source);
        return platform::RunLoop::Main().runUntil(
            [&] { return Rests(source) && Rests(destination) && source->partner == nullptr; },
            std::chrono::seconds(60));
    }

    EngineFakes fakes;
    TransferWindow* source = nullptr;
    TransferWindow* destination = nullptr;
};

TEST_F(FtpCopyTest, VsftpdSendsStraightToProftpd)
{
    const test_peers::FtpServerOptions options{.anonymous = false, .localUser = true};
    test_peers::VsftpdServer from(options);
    from.set("pasv_promiscuous", "YES");
    test_peers::ProftpdServer to(options);
    to.add("AllowForeignAddress on");
    std::string bytes(300000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 13 + 7);
    std::ofstream(from.userRoot() / "data.bin", std::ios::binary) << bytes;
    ASSERT_TRUE(from.start());
    ASSERT_TRUE(to.start());
    ASSERT_NO_FATAL_FAILURE(ConnectFTP(source, from));
    ASSERT_NO_FATAL_FAILURE(ConnectFTP(destination, to));

    ASSERT_TRUE(Copy("data.bin", "Binary"));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    EXPECT_EQ(Read(to.userRoot() / "data.bin"), bytes);
    EXPECT_EQ(destination->relayed_bytes, 0);  // the servers exchanged it themselves
}

TEST_F(FtpCopyTest, TextFromSFTPGetsCRLFOnFTP)
{
    const fs::path from = fs::canonical(MakeScratchFolder("sftp"));
    std::ofstream(from / "notes.txt", std::ios::binary) << "one\ntwo\r\nthree\n";
    test_peers::VsftpdServer to(test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
    ASSERT_TRUE(to.start());
    ASSERT_NO_FATAL_FAILURE(ConnectSFTP(source, from));
    ASSERT_NO_FATAL_FAILURE(ConnectFTP(destination, to));

    ASSERT_TRUE(Copy("notes.txt", "Text"));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    EXPECT_EQ(Read(to.userRoot() / "notes.txt"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_GT(destination->relayed_bytes, 0);
}

}  // namespace
