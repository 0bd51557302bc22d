// What windows on real servers know of their connections, also once the
// connection has closed: a scripted VMS server, SFTP on sshd and FTPS on
// vsftpd; and the reset of the data-connection learning of every window.
#include "engine/services/capability_cache.h"
#include "engine/services/server_paths.h"
#include "engine/window/disconnect.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "engine/browse/navigation.h"
#include "engine/connect/connect.h"
#include "model/protocol.h"
#include "peers/proftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preference_settings.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/ftp.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/sftp_window.h"
#include "support/engine/window_login.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>

using namespace test_support;
using namespace WindowState;

namespace {

class ServerCapabilities : public EngineWindowTest {
protected:
    ServerCapabilities() : EngineWindowTest(false) {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallEngineClock(nullptr);  // real ticks: the engine's timers run
        InstallPreferenceSettings();  // the model reads "UseFTPSTOUCommand" through it
        DisableAutoRetry.Set(true);
    }
    void TearDown() override
    {
        UseFTPSTOUCommand.Set(false);
        DisableAutoRetry.Set(false);
        EngineWindowTest::TearDown();
    }
    // At rest, or (when asked) at the certificate question.
    static bool Resting(const TransferWindow* window, bool orAsking)
    {
        const int16_t s = window->ludra_state;
        return !window->polling && (s == IDLE || s == IDLE_DISC || s == NOT_CONNECTED ||
                                    (orAsking && s == CONNECTING_ASK_SSL_CERT_ERROR));
    }
    static bool RunUntilRest(TransferWindow* window, bool orAsking = false)
    {
        return platform::RunLoop::Main().runUntil([&] { return Resting(window, orAsking); },
                                                  std::chrono::seconds(30));
    }
    static void LogIn(TransferWindow* window, const IProtocol& protocol, uint16_t port, const std::string& user,
                      const std::string& password, const std::string& certificate = {})
    {
        auto options = &protocol == &IProtocol::FTPS
                           ? boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Private)
                           : nullptr;
        auto spec = boost::make_shared<RemoteItemSpec>(protocol, "127.0.0.1", port, user, password, "", options);
        ASSERT_EQ(StartWindowLogin(window, spec), 0);
        ASSERT_TRUE(RunUntilRest(window, true));
        if (window->ludra_state == CONNECTING_ASK_SSL_CERT_ERROR) {
            accept_certificate(window, certificate);
            ASSERT_TRUE(RunUntilRest(window));
        }
        ASSERT_EQ(window->ludra_state, IDLE);
    }
    static void Disconnect(TransferWindow* window)
    {
        disconnect_window(window, false, false, false);
        ASSERT_EQ(window->protocol, nullptr);
    }
};

TEST_F(ServerCapabilities, AVMSWindowKeepsItsPathRulesAfterDisconnecting)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("vmsuser", "vms-pass");
    server.setReply("SYST", {"215 VMS OpenVMS V8.4 on node TEST"});
    server.setReply("PWD", {"257 \"DISK$USER:[USER]\" is current directory."});
    server.setListing("/", "Directory DISK$USER:[USER]\r\n\r\n"
                           "A.DIR;1              1/3          5-MAR-2024 18:09:00  [USER]  (RWED,RWED,RE,)\r\n"
                           "F.TXT;1              2/3          5-MAR-2024 18:09:00  [USER]  (RWED,RWED,RE,)\r\n"
                           "\r\nTotal of 2 files, 3/6 blocks.\r\n");
    ASSERT_TRUE(server.start());
    ASSERT_NO_FATAL_FAILURE(LogIn(tw, IProtocol::FTP, server.port(), "vmsuser", "vms-pass"));
    EXPECT_EQ(GetServerType(tw), 2);
    EXPECT_EQ(std::string(tw->work_dir), "DISK$USER:[USER]");

    ASSERT_NO_FATAL_FAILURE(Disconnect(tw));
    EXPECT_EQ(ProtocolCapabilities::GetServerType(tw), 2u);
    EXPECT_FALSE(ProtocolCapabilities::ServerUsesUnixPaths(tw));
    EXPECT_FALSE(ProtocolCapabilities::ServerAcceptsUnixPaths(tw));
    EXPECT_FALSE(ProtocolCapabilities::IsDataChannelProtected(tw));
    EXPECT_TRUE(IsPlainFTP(tw));
    // The joins and comparisons keep the VMS rules.
    auto& glue = GetTransferWindowGlue();
    EXPECT_EQ(glue.JoinSubfolderPath(tw, tw->work_dir, "A"), "DISK$USER:[USER.A]");
    EXPECT_EQ(JoinPath(tw->work_dir, "[.A]F.TXT", uint32_t(GetServerType(tw))), "DISK$USER:[USER.A]F.TXT");
    EXPECT_EQ(ExpandPathForServer(tw, "F.TXT", true), "F.TXT");
    EXPECT_FALSE(PathsEqual(tw, "DISK$USER:[USER]", "disk$user:[user]"));
}

TEST_F(ServerCapabilities, AnSFTPWindowIsProtectedWithoutMacBinaryAndStoresUniquely)
{
    test_peers::SshdServer sshd;
    ASSERT_TRUE(sshd.start());
    ASSERT_TRUE(ConnectSFTPWindow(tw, sshd.clientOptions(), sshd.host(), sshd.port(), sshd.login()));
    set_state(tw, GETTING_WD);
    poll_soon(tw);
    ASSERT_TRUE(RunUntilRest(tw));
    ASSERT_EQ(tw->ludra_state, IDLE);
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "disconnected");
        if (!connected) ASSERT_NO_FATAL_FAILURE(Disconnect(tw));
        EXPECT_TRUE(ProtocolCapabilities::IsDataChannelProtected(tw));
        EXPECT_FALSE(ProtocolCapabilities::ServerSupportsMacBinary(tw));
        EXPECT_EQ(ProtocolCapabilities::GetServerType(tw), 14u);
        EXPECT_TRUE(ProtocolCapabilities::ServerUsesUnixPaths(tw));
        EXPECT_FALSE(IsPlainFTP(tw));
        for (bool stou : {false, true}) {
            UseFTPSTOUCommand.Set(stou);
            EXPECT_TRUE(IsStoreUniqueSupported(tw));
        }
    }
}

TEST_F(ServerCapabilities, FTPSIsNotPlainAndStoresUniquelyOnlyWhenAsked)
{
    test_peers::VsftpdServer server(test_peers::FtpServerOptions{
        .anonymous = false, .localUser = true, .security = test_peers::FtpSecurity::explicitTls});
    server.set("ssl_ciphers", "HIGH");
    ASSERT_TRUE(server.start());
    ASSERT_NO_FATAL_FAILURE(LogIn(tw, IProtocol::FTPS, server.port(), server.account().name,
                                  server.account().password, server.certificate().der()));
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "disconnected");
        if (!connected) ASSERT_NO_FATAL_FAILURE(Disconnect(tw));
        EXPECT_FALSE(IsPlainFTP(tw));
        EXPECT_TRUE(ProtocolCapabilities::IsDataChannelProtected(tw));
        EXPECT_EQ(ProtocolCapabilities::GetServerType(tw), 1u);
        UseFTPSTOUCommand.Set(false);
        EXPECT_FALSE(IsStoreUniqueSupported(tw));
        UseFTPSTOUCommand.Set(true);
        EXPECT_TRUE(IsStoreUniqueSupported(tw));
    }
}

// Whether the window's FTP engine chose passive mode for its last data
// connection.
bool LastDataConnectionWasPassive(TransferWindow* window)
{
    return static_cast<FTP*>(window->protocol.get())->DataLogic().IsPassive();
}

TEST_F(ServerCapabilities, ResettingDataConnectionLogicReachesEveryFTPWindow)
{
    const test_peers::FtpServerOptions options{.anonymous = false, .localUser = true};
    test_peers::VsftpdServer vsftpd(options);
    test_peers::ProftpdServer proftpd(options);
    test_peers::SshdServer sshd;
    ASSERT_TRUE(vsftpd.start());
    ASSERT_TRUE(proftpd.start());
    ASSERT_TRUE(sshd.start());
    TransferWindow* second = OpenTestWindow();
    TransferWindow* third = OpenTestWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);

    // Both FTP connections learn that passive mode works: their listings
    // came over passive data connections.
    PreferPassiveMode.Set(true);
    ASSERT_NO_FATAL_FAILURE(LogIn(tw, IProtocol::FTP, vsftpd.port(), vsftpd.account().name, vsftpd.account().password));
    ASSERT_NO_FATAL_FAILURE(
        LogIn(second, IProtocol::FTP, proftpd.port(), proftpd.account().name, proftpd.account().password));
    ASSERT_TRUE(ConnectSFTPWindow(third, sshd.clientOptions(), sshd.host(), sshd.port(), sshd.login()));
    set_state(third, GETTING_WD);
    poll_soon(third);
    ASSERT_TRUE(RunUntilRest(third));
    ASSERT_EQ(third->ludra_state, IDLE);
    EXPECT_TRUE(LastDataConnectionWasPassive(tw));
    EXPECT_TRUE(LastDataConnectionWasPassive(second));
    const GFTP* sftp = third->protocol.get();

    // With the preference turned off and the learning forgotten, each FTP
    // window's next listing chooses the preferred mode afresh; without the
    // reset both would stay with what worked.
    PreferPassiveMode.Set(false);
    ResetAllDataConnectionLogic();
    for (TransferWindow* window : {tw, second, third}) {
        SCOPED_TRACE(window->hostname);
        do_change_dir(window, window->work_dir, false, true, false);
        ASSERT_TRUE(RunUntilRest(window));
        EXPECT_EQ(window->ludra_state, IDLE);
        EXPECT_TRUE(window->file_list_valid);
    }
    EXPECT_FALSE(LastDataConnectionWasPassive(tw));
    EXPECT_FALSE(LastDataConnectionWasPassive(second));
    EXPECT_EQ(third->protocol.get(), sftp) << "the SFTP session goes on untouched";

    PreferPassiveMode.Set(true);
    ResetAllDataConnectionLogic();
    for (TransferWindow* window : {second, third}) {
        disconnect_window(window, true, true, false);
        CloseTestWindow(window);
    }
    RunPendingWork();
}

}  // namespace
