// A window that connects with a user and no password takes the keychain's
// password for the server and logs in without asking (a private keyring on
// a session bus of the test program's own).
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "support/engine/engine_window_test.h"
#include "system/keychain.h"
#include "system/keyring_session.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>

using namespace test_support;

namespace {

// Stores a password for a loopback FTP server in the default keychain, then runs a refresh command
// whose location names the same host, port and user but carries no password. The command starts
// the connection, and the main run loop carries it on until the window reaches GETTING_WD or falls
// back to NOT_CONNECTED. The keyring environment is registered during static initialization, so it
// is set up before the first test runs, and googletest owns and deletes it.
const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

class KeychainLoginTest : public EngineWindowTest {
protected:
    KeychainLoginTest() : EngineWindowTest(false) {}
};

TEST_F(KeychainLoginTest, StoredPasswordLogsInWithoutAQuestion)
{
    InstallEngineClock(nullptr);
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true});
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(Utilities::AddInternetPassword(Utilities::CopyDefaultKeychain(), "127.0.0.1", server.account().name,
                                               "", server.port(), IProtocol::FTP.Code(),
                                               Utilities::kSecAuthenticationTypeDefault, server.account().password,
                                               true));
    // The password is absent rather than empty. Host, port, user and protocol have to equal those
    // of the entry stored above, or the lookup would have nothing to match.
    auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server.port(), server.account().name,
                                                   std::nullopt, "", nullptr);
    CommandRequest request;
    request.command = cmd_Refresh;
    request.window = tw;
    request.item = boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
    ASSERT_EQ(do_command(request), 0);
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING);
    poll_soon(tw);
    // A failed login ends the wait too, rather than using up the 20 seconds, so the state has to
    // be checked again afterwards.
    ASSERT_TRUE(platform::RunLoop::Main().runUntil(
        [&] { return tw->ludra_state == WindowState::GETTING_WD || tw->ludra_state == WindowState::NOT_CONNECTED; },
        std::chrono::seconds(20)));
    EXPECT_EQ(tw->ludra_state, WindowState::GETTING_WD);
    EXPECT_FALSE(Called("AskPasswordSheet"));
}

}  // namespace
