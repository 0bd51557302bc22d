// The protection negotiation after a GSSAPI or Kerberos 4 login and the
// Encryption command on an open connection, against a scripted engine.
#include "engine/connect/protection.h"

#include "core/ftp_security_errors.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/headless_services.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace test_support;
using namespace WindowState;

namespace {

// Scripted as the engine's answer wherever a test needs a command to fail. A default DomainError
// stands for success and tests false.
constexpr DomainError kRefused{kErrorDomainMacOS, -30000};

class ProtectionTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        SendDummyPass.Set(true);
        tw->connection_type = 1;  // GSSAPI
        tw->encrypt_traffic = true;
    }
    // The states the window passed through since the log was cleared.
    std::vector<int> States()
    {
        std::vector<int> states;
        // The prefix is 27 characters long, so substr(27) starts at the state's number:
        // "TransferStatusUI::SetState 5" gives 5.
        for (const auto& call : EngineCallsStartingWith("TransferStatusUI::SetState "))
            states.push_back(std::stoi(call.substr(27)));
        return states;
    }
    int Calls(const std::string& operation) { return int(EngineCallsStartingWith(operation).size()); }
    void Negotiate()
    {
        // The log is emptied before the state is set, so States() starts with SENDING_PBSZ and
        // index 1 is the state the negotiation chose next.
        EngineCalls().clear();
        set_state(tw, SENDING_PBSZ);
        RunPendingWork();
    }
};

TEST_F(ProtectionTest, LoginNegotiatesBufferSizeAndLevelThenReadsServerInformation)
{
    struct Case {
        const char* what;
        bool dummyPass;
        DomainError pwd;
        std::vector<int> states;
        int commands;
    };
    // The last column counts ftp_cmd calls: none without the test PWD, one when it succeeds, two
    // when its refusal makes the dummy password follow.
    const Case cases[] = {
        {"no dummy password", false, {}, {SENDING_PBSZ, SENDING_PROT, GETTING_INFO}, 0},
        {"server takes commands", true, {}, {SENDING_PBSZ, SENDING_PROT, SENDING_TEST_PWD, GETTING_INFO}, 1},
        {"server wants a password",
         true,
         kRefused,
         {SENDING_PBSZ, SENDING_PROT, SENDING_TEST_PWD, SENDING_DUMMY_PASSWORD, GETTING_INFO},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendDummyPass.Set(c.dummyPass);
        // One queued answer serves the test PWD only; the dummy password sent after a refusal no
        // longer finds kRefused here. Assigning the whole queue also drops an answer the previous
        // row left unused.
        protocol->queued["ftp_cmd"] = {c.pwd};
        Negotiate();
        auto states = States();
        // What follows GETTING_INFO is cut off and not compared. Taking the smaller size keeps a
        // short list short, since resize would otherwise pad it with zeros.
        states.resize(std::min(states.size(), c.states.size()));
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(Calls("ftp_cmd"), c.commands);
        EXPECT_EQ(Calls("ftp_pbsz"), 1);
        EXPECT_EQ(Calls("ftp_prot"), 1);
    }
}

TEST_F(ProtectionTest, OtherConnectionTypesSkipTheNegotiation)
{
    tw->connection_type = 4;
    Negotiate();
    EXPECT_EQ(Calls("ftp_pbsz"), 0);
    EXPECT_EQ(States().at(1), GETTING_INFO);
}

TEST_F(ProtectionTest, RefusedDummyPasswordEndsTheLogin)
{
    // Set in answers, not queued, the refusal holds for each ftp_cmd: the test PWD and then the
    // dummy password.
    protocol->answers["ftp_cmd"] = kRefused;
    Negotiate();
    // States up to IDLE_DISC count as disconnected, so the exact one is left open.
    EXPECT_LE(tw->ludra_state, IDLE_DISC);
    EXPECT_FALSE(tw->protocol);
}

TEST_F(ProtectionTest, ServerWithoutTrafficEncryption)
{
    // Not asked for: logged, and the login goes on unprotected.
    tw->encrypt_traffic = false;
    protocol->queued["ftp_pbsz"] = {kFTPErrorNoEncryptionOfAllTraffic};
    Negotiate();
    // GETTING_INFO directly after SENDING_PBSZ shows that SENDING_PROT was skipped.
    EXPECT_EQ(States().at(1), GETTING_INFO);
    EXPECT_TRUE(RecordedAlerts().empty());

    // Asked for: the user chooses; Ignore goes on without protection.
    for (bool disconnect : {false, true}) {
        SCOPED_TRACE(disconnect);
        ClearRecordedCalls();
        AnswerOKCancelAlerts(disconnect);
        // Set anew in each round, because the Ignore round ends with the flag switched off.
        tw->encrypt_traffic = true;
        protocol->queued["ftp_pbsz"] = {kFTPErrorNoEncryptionOfAllTraffic};
        Negotiate();
        EXPECT_EQ(RecordedAlerts().size(), 1u);
        EXPECT_EQ(Called("CloseTransferWindow"), disconnect);
        EXPECT_EQ(tw->encrypt_traffic, disconnect);
        EXPECT_EQ(Calls("ftp_prot"), 0);
    }
}

TEST_F(ProtectionTest, EncryptionCommandSwitchesTheDataChannelAndStaysConnected)
{
    tw->connection_type = 0;
    // Switching on, then a refused switch: reported, and the window idles.
    for (DomainError answer : {DomainError(), kRefused}) {
        EngineCalls().clear();
        protocol->queued["ftp_prot"] = {answer};
        // Zero means only that the command was started. The engine's answer comes while the
        // pending work runs, so a refused switch returns 0 as well.
        ASSERT_EQ(do_toggle_encryption(tw), 0);
        RunPendingWork();
        EXPECT_EQ(Calls("ftp_prot"), 1);
        EXPECT_EQ(tw->ludra_state, IDLE);
        EXPECT_TRUE(tw->protocol);
        // Either way of reporting will do for the refusal; after a success neither may appear.
        EXPECT_EQ(Called("ErrorSheet") || Called("ReportCommandError"), bool(answer));
    }
}

TEST_F(ProtectionTest, EncryptionCommandNeedsAnIdleWindowAndAnFtpConnection)
{
    set_state(tw, GETTING_LIST);
    EXPECT_EQ(do_toggle_encryption(tw), -50);
    EXPECT_TRUE(Called("ReportCommandError -50"));
    EXPECT_FALSE(Called("ftp_prot"));

    // SFTP is always protected: the command is refused, nothing is sent.
    set_state(tw, IDLE);
    tw->connection_type = 3;
    EngineCalls().clear();
    EXPECT_EQ(do_toggle_encryption(tw), -50);
    // Running the pending work would bring out an ftp_prot that had been put off instead of
    // refused.
    RunPendingWork();
    EXPECT_FALSE(Called("ftp_prot"));
    EXPECT_EQ(tw->ludra_state, IDLE);
}

}  // namespace
