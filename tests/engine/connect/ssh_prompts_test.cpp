// ssh's questions to a connecting window with a scripted engine: what each
// kind of prompt is answered, which sheet it opens and what the sheet's
// answers do; the end of an attempt when ssh has printed something that
// matters; the exit of the ssh child.
#include "engine/connect/ssh_prompts.h"
#include "engine/window/step_families.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using namespace test_support;
using namespace WindowState;

namespace {

// The pid given to the scripted engine. Prompts and exits carry a pid, and kSSHPid + 1 plays a
// child that belongs to no window.
constexpr pid_t kSSHPid = 4242;

// Stands where ssh's reply channel would be and notes each answer in the order it is sent.
class RecordingReplyPort : public SSHReplyPort {
public:
    explicit RecordingReplyPort(std::vector<std::string>* answers) : mAnswers(answers) {}
    void Send(const std::string& answer) override { mAnswers->push_back(answer); }

private:
    // Borrowed from the fixture, not owned. A sheet may answer long after the prompt, so the
    // vector has to outlive the port.
    std::vector<std::string>* mAnswers;
};

class SSHPromptsTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        protocol->childPid = kSSHPid;
        protocol->answers["ftp_open"] = kDomainErrorInProgress;  // ssh is still asking
        tw->connection_type = 3;
        tw->port_number = 22;
        // Prompts are meant for a window that is still connecting; the first test sets IDLE to
        // show the other case.
        set_state(tw, CONNECTING_CONTINUED);
        AskAboutUnknownHosts.Set(true);
        // Cleared last, so that the calls made by this set-up can't satisfy a test's Called().
        EngineCalls().clear();
    }
    void TearDown() override
    {
        // One test switches this preference off; it is put back so that the change does not
        // outlast the test.
        AskAboutUnknownHosts.Set(true);
        EngineWindowTest::TearDown();
    }
    // Asks the window as the receiver does; the answers so far.
    const std::vector<std::string>& Prompt(const std::string& text, pid_t pid = kSSHPid)
    {
        // Each prompt gets a port of its own, but all of them write to the one vector, so answers
        // add up over a test. The returned reference is to that vector: a prompt waiting on a
        // sheet leaves it unchanged until the sheet is answered.
        handle_ssh_prompt(MessageSender{1, "reply", std::make_shared<RecordingReplyPort>(&answers)}, text,
                          int32_t(pid));
        return answers;
    }
    std::vector<std::string> answers;
};

const std::string kSeenFirst = "The authenticity of host '[127.0.0.1]:2222 ([127.0.0.1]:2222)' can't be "
                               "established.\nED25519 key fingerprint is SHA256:Xy1zQ.\nThis key is not known by "
                               "any other names.\nAre you sure you want to continue connecting "
                               "(yes/no/[fingerprint])? ";

TEST_F(SSHPromptsTest, PromptWithoutAConnectingWindowGetsTheEmptyAnswerAtOnce)
{
    EXPECT_EQ(Prompt("tester@127.0.0.1's password: ", kSSHPid + 1), std::vector<std::string>{""});
    set_state(tw, IDLE);
    // The right pid this time, but the window is idle. The list holds two empty strings because
    // the first prompt's answer is still in it.
    EXPECT_EQ(Prompt("tester@127.0.0.1's password: "), (std::vector<std::string>{"", ""}));
    // A prompt turned away like this must not use up the one time the saved password may be given.
    EXPECT_FALSE(tw->sent_saved_password);
    EXPECT_FALSE(fakes.glue->openSheet);
}

TEST_F(SSHPromptsTest, SavedPasswordIsGivenOnceAndARepeatedQuestionFailsTheAttempt)
{
    SetTextField(tw->password, "saved secret");
    EXPECT_EQ(Prompt("tester@127.0.0.1's password: "), std::vector<std::string>{"saved secret"});
    EXPECT_TRUE(tw->sent_saved_password);
    // Differently worded, but again a password prompt. As the saved password has already gone out,
    // the repeat is taken as its refusal: ssh gets an empty answer and the attempt ends with
    // -30003, without a sheet.
    EXPECT_EQ(Prompt("(tester@127.0.0.1) Password: "), (std::vector<std::string>{"saved secret", ""}));
    EXPECT_TRUE(Called("do_poll_connect_error -30003"));
    EXPECT_FALSE(fakes.glue->openSheet);
}

TEST_F(SSHPromptsTest, EmptySavedPasswordIsGivenThenTheUserIsAskedEachTime)
{
    // The fixture leaves the password empty. The first prompt is answered with that empty string
    // and no sheet; only the second one asks the user, where a non-empty saved password would have
    // failed the attempt.
    EXPECT_EQ(Prompt("Password for tester@127.0.0.1: "), std::vector<std::string>{""});
    Prompt("tester@127.0.0.1's password: ");
    ASSERT_TRUE(fakes.glue->openSheet);
    EXPECT_TRUE(Called("AskPasswordForCurrentServer sftp://tester")) << ::testing::PrintToString(EngineCalls());
    fakes.glue->AnswerOK("typed secret");
    EXPECT_EQ(answers.back(), "typed secret");
    EXPECT_TRUE(tw->answered);
    EXPECT_STREQ(tw->password, "");  // not kept: a wrong one is asked for again

    Prompt("tester@127.0.0.1's password: ");
    ASSERT_TRUE(fakes.glue->openSheet);
    fakes.glue->AnswerCancel();
    // Cancelling still sends ssh an answer, an empty one, besides ending the attempt with -128.
    EXPECT_EQ(answers.back(), "");
    EXPECT_EQ(tw->answer_result.GetCode(), -128);
    EXPECT_TRUE(Called("do_poll_connect_error -128"));
}

TEST_F(SSHPromptsTest, PassphraseAndOtherQuestionsAskWithTheirOwnText)
{
    const std::string passphrase = "Enter passphrase for key '/home/tester/.ssh/id_ed25519': ";
    Prompt(passphrase);
    ASSERT_TRUE(fakes.glue->openSheet);
    EXPECT_EQ(fakes.glue->openSheet->message, passphrase);
    EXPECT_TRUE(Called("AskPasswordForCurrentServer  " + passphrase + " [] encrypted"));
    fakes.glue->AnswerCancel();
    EXPECT_EQ(answers, std::vector<std::string>{""});
    // Unlike a cancelled password, a cancelled passphrase only sends the empty answer; the attempt
    // itself goes on.
    EXPECT_FALSE(Called("do_poll_connect_error"));

    Prompt("Verification code: ");
    EXPECT_TRUE(Called("AskTextSheet Verification code: "));
    fakes.glue->AnswerOK("123456");
    EXPECT_EQ(answers, (std::vector<std::string>{"", "123456"}));
}

TEST_F(SSHPromptsTest, UnknownHostIsAskedAboutWithItsKeyUnlessTheUserOptedOut)
{
    Prompt(kSeenFirst);
    ASSERT_TRUE(fakes.glue->openSheet);
    EXPECT_NE(fakes.glue->openSheet->message.find("\"[127.0.0.1]:2222\""), std::string::npos);
    ASSERT_TRUE(fakes.glue->openSheet->explanation);
    EXPECT_NE(fakes.glue->openSheet->explanation->find("The ED25519 host key is SHA256:Xy1zQ"), std::string::npos);
    // Nothing goes to ssh while the sheet is open; the reply waits for the user's choice.
    EXPECT_TRUE(answers.empty());
    fakes.glue->AnswerOK();
    EXPECT_EQ(answers, std::vector<std::string>{"yes"});

    Prompt(kSeenFirst);
    fakes.glue->AnswerCancel();
    EXPECT_EQ(answers.back(), "no");
    // Cancel does two things: it answers "no" to ssh and ends the attempt with -128.
    EXPECT_TRUE(Called("do_poll_connect_error -128"));

    AskAboutUnknownHosts.Set(false);
    // With the preference off the question is answered "yes" at once, whatever key it shows.
    EXPECT_EQ(Prompt(kSeenFirst).back(), "yes");
    EXPECT_FALSE(fakes.glue->openSheet);
}

TEST_F(SSHPromptsTest, ApprovedChangedKeyIsTakenOnlyWhenSSHOffersThatKey)
{
    // The automatic "yes" is tested with both conditions met: the accepted flag is set and the
    // approved fingerprint equals the one in ssh's question. Asking about unknown hosts is on, so
    // the missing sheet is due to the approval.
    protocol->hostKeyAccepted = true;
    tw->approved_host_key_fingerprint = "SHA256:Xy1zQ";
    EXPECT_EQ(Prompt(kSeenFirst), std::vector<std::string>{"yes"});
    EXPECT_FALSE(fakes.glue->openSheet);

    tw->approved_host_key_fingerprint = "SHA256:other";
    Prompt(kSeenFirst);
    EXPECT_TRUE(fakes.glue->openSheet);
    // Still one answer, the earlier "yes": a different fingerprint brings back the sheet even
    // though the accepted flag is still set.
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(SSHPromptsTest, UnreadHostKeyQuestionsShowSSHsOwnText)
{
    // The "maybe" makes the question one that ReadSeenFirstHostKey does not read, so there are no
    // key details and the sheet has no explanation.
    Prompt("The authenticity of host 'h (1.2.3.4)' can't be established.\nRSA key fingerprint is SHA256:a.\n"
           "Are you sure you want to continue connecting (yes/no/maybe)? ");
    ASSERT_TRUE(fakes.glue->openSheet);
    EXPECT_FALSE(fakes.glue->openSheet->explanation);
    // Each line end of ssh's text has become two spaces; the list of answers stays in.
    EXPECT_EQ(fakes.glue->openSheet->message,
              "The authenticity of host 'h (1.2.3.4)' can't be established.  RSA key fingerprint is SHA256:a.  "
              "Are you sure you want to continue connecting (yes/no/maybe)? ");
    fakes.glue->AnswerOK();

    // Without an "Offending key" line this warning can't be read either. Its text is shown
    // differently from the one above: the line end is kept and " (yes/no)" is taken out, leaving
    // "connecting? ".
    Prompt("Warning: the ECDSA host key for 'h' differs from the key for the IP address '1.2.3.4'\n"
           "Are you sure you want to continue connecting (yes/no)? ");
    ASSERT_TRUE(fakes.glue->openSheet);
    EXPECT_EQ(fakes.glue->openSheet->message, "Warning: the ECDSA host key for 'h' differs from the key for the IP "
                                              "address '1.2.3.4'\nAre you sure you want to continue connecting? ");
    fakes.glue->AnswerOK();
    EXPECT_EQ(answers, (std::vector<std::string>{"yes", "yes"}));
}

// The line ends are mixed on purpose of the sample: a bare LF stands before the fingerprint and CR
// LF elsewhere, and the warning must be read all the same.
const std::string kChangedKeyWarning =
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\r\n"
    "@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\r\n"
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\r\n"
    "IT IS POSSIBLE THAT SOMEONE IS DOING SOMETHING NASTY!\r\n"
    "Someone could be eavesdropping on you right now (man-in-the-middle attack)!\r\n"
    "It is also possible that a host key has just been changed.\r\n"
    "The fingerprint for the ED25519 key sent by the remote host is\nSHA256:new/fp.\r\n"
    "Please contact your system administrator.\r\n"
    "Add correct host key in /tmp/known_hosts to get rid of this message.\r\n"
    "Offending ED25519 key in /tmp/known_hosts:1\r\n"
    "Host key for [127.0.0.1]:2222 has changed and you have requested strict checking.\r\n"
    "Host key verification failed.\r\n";

TEST_F(SSHPromptsTest, ConnectErrorLooksAtWhatSSHPrinted)
{
    // Each row starts from error 24107, so a different code in the last column was derived from
    // ssh's text. "Too many authentication failures" starts a new attempt only if the password
    // sent was empty; with "pw" it is final. A changed-key warning opens a sheet when it can be
    // read and becomes 24010 when it lacks the offending line.
    const struct {
        const char* name;
        std::string serverText;
        const char* password;
        bool sentSavedPassword;
        int16_t state;
        int32_t connectError;
    } cases[] = {
        {"plain failure", "Connection refused\n", "", false, CONNECTING_FAILED, 24107},
        // ssh that never reached the server: the error FTP gets for that cause.
        {"port closed", "ssh: connect to host 127.0.0.1 port 22023: Connection refused\r\n", "", false,
         CONNECTING_FAILED, ECONNREFUSED},
        {"no such host", "ssh: Could not resolve hostname nowhere.invalid: Name or service not known\r\n", "", false,
         CONNECTING_FAILED, 7},
        {"too many failures after the empty password",
         "Received disconnect from 127.0.0.1 port 22:2: Too many authentication failures\n", "", true, CONNECTING, 0},
        {"too many failures with a saved password", "Too many authentication failures\n", "pw", true,
         CONNECTING_FAILED, 24107},
        {"changed host key", kChangedKeyWarning, "", false, NOT_CONNECTED, -128},
        {"changed host key without its offending line",
         kChangedKeyWarning.substr(0, kChangedKeyWarning.find("Offending")), "", false, CONNECTING_FAILED, 24010},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A row can leave the window without an engine, and the next one then needs a new scripted
        // one.
        if (!tw->protocol) protocol = ConnectTestWindow(tw);
        auto* scripted = dynamic_cast<ScriptedProtocol*>(tw->protocol.get());
        ASSERT_NE(scripted, nullptr);
        scripted->serverMessage = test.serverText;
        SetTextField(tw->password, test.password);
        tw->sent_saved_password = test.sentSavedPassword;
        tw->connect_error = {};
        set_state(tw, CONNECTING_CONTINUED);
        // The changed-key row leaves its sheet open; without this reset the row after it, which
        // expects none, would find it.
        fakes.glue->openSheet.reset();
        do_poll_connect_error(tw, {2, 24107});
        EXPECT_EQ(tw->ludra_state, test.state);
        EXPECT_EQ(tw->connect_error.GetCode(), test.connectError);
        // NOT_CONNECTED is the state of waiting for the user's decision, so a sheet must be open
        // in that state and in no other.
        EXPECT_EQ(bool(fakes.glue->openSheet), test.state == NOT_CONNECTED);
        if (test.state == CONNECTING) {
            // A fresh engine for the new attempt; the user is asked next.
            EXPECT_EQ(dynamic_cast<ScriptedProtocol*>(tw->protocol.get()), nullptr);
            EXPECT_TRUE(tw->sent_saved_password);
            // The new attempt's engine is not a scripted one. Dropping it keeps it from being run
            // and makes the next row connect a scripted engine again.
            tw->protocol.reset();
        }
    }
}

TEST_F(SSHPromptsTest, ChangedHostKeySheetNamesTheKeyAndItsCancelFailsTheAttempt)
{
    protocol->serverMessage = kChangedKeyWarning;
    do_poll_connect_error(tw, {2, 24107});
    ASSERT_TRUE(fakes.glue->openSheet);
    EXPECT_NE(fakes.glue->openSheet->message.find("\"[127.0.0.1]:2222\""), std::string::npos);
    ASSERT_TRUE(fakes.glue->openSheet->explanation);
    EXPECT_NE(fakes.glue->openSheet->explanation->find("The new ED25519 host key is SHA256:new/fp"),
              std::string::npos);
    fakes.glue->AnswerCancel();
    // While the sheet was open the state was NOT_CONNECTED; only Cancel turns the attempt into a
    // failed one, with -128 as its error.
    EXPECT_EQ(tw->ludra_state, CONNECTING_FAILED);
    EXPECT_EQ(tw->connect_error.GetCode(), -128);
}

TEST_F(SSHPromptsTest, ExitOfTheSSHChildFailsOnlyAConnectingWindow)
{
    // The exit is only noted here; the pending work then acts on it.
    child_exited(kSSHPid);
    RunPendingWork();
    EXPECT_TRUE(Called("do_poll_connect_error 24107")) << ::testing::PrintToString(EngineCalls());
    EXPECT_FALSE(Called("ftp_reset"));

    EngineCalls().clear();
    set_state(tw, IDLE);
    child_exited(kSSHPid);
    child_exited(kSSHPid + 1);
    RunPendingWork();
    EXPECT_FALSE(Called("do_poll_connect_error"));
    // Two exits but one reset: the idle window resets its engine for its own child, and kSSHPid +
    // 1 matches no window.
    EXPECT_EQ(EngineCallsStartingWith("ftp_reset").size(), 1u);
}

}  // namespace
