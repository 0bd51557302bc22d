// "StallTimeout" 0 switches stall detection off: a download from vsftpd
// whose data connection pauses (a relay holds it back) completes without a
// stall or a retry. A server that falls silent after the login (a folder
// change, a listing, the reply after a listing's data left unanswered)
// fails the command once the stall limit has passed, and the window is at
// rest again.
#include "core/transcript.h"
#include "engine/window/engine_clock.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "engine/files/window_transfer_data.h"
#include "model/protocol.h"
#include "peers/pausing_ftp_relay.h"
#include "peers/scripted_ftp_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/sftp_window.h"
#include "support/engine/window_login.h"
#include "support/headless_services.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

namespace {

class StallTimeoutOnServer : public EngineWindowTest {
protected:
    StallTimeoutOnServer() : EngineWindowTest(false) {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallHeadlessServices();
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        PreferPassiveMode.Set(true);  // the relay stands in the passive data connections
        local = MakeScratchFolder("local");
    }
    void TearDown() override
    {
        StallTimeout.Set(60);
        DisableAutoRetry.Set(false);
        EngineWindowTest::TearDown();
    }
    bool RunUntilRest()
    {
        return platform::RunLoop::Main().runUntil(
            [&] {
                const int16_t s = tw->ludra_state;
                return !tw->polling && (s == IDLE || s == NOT_CONNECTED || s == IDLE_DISC);
            },
            std::chrono::seconds(60));
    }
    fs::path local;
};

TEST_F(StallTimeoutOnServer, ZeroSwitchesStallDetectionOff)
{
    test_peers::VsftpdServer server(test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
    ASSERT_TRUE(server.start());
    std::string bytes(400000, '\0');
    std::mt19937 generator(7);
    for (char& byte : bytes) byte = char(generator());
    bytes[0] = 'x';  // no decoder takes it for one of its formats
    WriteFile(server.userRoot() / "slow.bin", bytes);
    // The data connection holds still for 1.5 seconds after 64 KB: 90
    // ticks without progress.
    test_peers::PausingFtpRelay relay(server.port(), 65536, std::chrono::milliseconds(1500));
    ASSERT_NE(relay.port(), 0);

    auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", relay.port(), server.account().name,
                                                   server.account().password, "", nullptr);
    ASSERT_EQ(StartWindowLogin(tw, spec), 0);
    ASSERT_TRUE(RunUntilRest());
    ASSERT_EQ(tw->ludra_state, IDLE);
    tw->download_mode = "Binary";
    ClearTextWindow(GetTranscriptWindow());

    StallTimeout.Set(0);
    StartWindowGet(tw, "slow.bin", int64_t(bytes.size()), local);
    ASSERT_TRUE(RunUntilRest());
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_EQ(relay.pauses(), 1);
    ASSERT_TRUE(fs::exists(local / "slow.bin"));
    EXPECT_EQ(ReadFile(local / "slow.bin"), bytes);
    const std::string transcript = TextWindowState(GetTranscriptWindow())->text;
    EXPECT_EQ(transcript.find("stalled"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("retry"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("REST"), std::string::npos) << transcript;
    EXPECT_EQ(tw->stall_count, 0u);
}

TEST_F(StallTimeoutOnServer, AReplyThatNeverComesFailsTheCommandAfterTheStallLimit)
{
    struct Case {
        const char* what;
        const char* folder;  // the login's folder
        std::function<void(test_peers::ScriptedFtpServer&)> script;
    };
    const Case cases[] = {
        {"CWD unanswered", "sub", [](test_peers::ScriptedFtpServer& s) { s.setReply("CWD", {}); }},
        {"LIST unanswered", "", [](test_peers::ScriptedFtpServer& s) {
             s.setReply("LIST", {});
             s.setReply("NLST", {});
         }},
        {"the reply after the listing's data withheld", "", [](test_peers::ScriptedFtpServer& s) {
             s.withholdFinalReply("LIST");
             s.withholdFinalReply("NLST");
         }},
    };
    DisableAutoRetry.Set(true);
    StallTimeout.Set(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_peers::ScriptedFtpServer server;
        server.setAccount("tester", "tester-pw");
        std::filesystem::create_directories(server.root() / "sub");
        WriteFile(server.root() / "sub" / "a.txt", "a");
        WriteFile(server.root() / "b.txt", "b");
        c.script(server);
        ASSERT_TRUE(server.start());
        EngineCalls().clear();
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server.port(), "tester",
                                                       std::string("tester-pw"), c.folder, nullptr);
        ClearTextWindow(GetTranscriptWindow());
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
        ASSERT_TRUE(RunUntilRest()) << TextWindowState(GetTranscriptWindow())->text;
        const std::vector<std::string> sheets = EngineCallsStartingWith("ErrorSheet");
        ASSERT_EQ(sheets.size(), 1u) << testing::PrintToString(EngineCalls());
        EXPECT_NE(sheets[0].find("ErrorSheet 110 "), std::string::npos) << sheets[0];
        EXPECT_FALSE(tw->polling);
        CloseTestWindow(tw);
        tw = OpenTestWindow();
        ASSERT_NE(tw, nullptr);
    }
}

}  // namespace
