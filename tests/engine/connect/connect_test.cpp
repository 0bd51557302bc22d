// The connect states against a scripted protocol engine: the login's path
// to the server information, the account question, the certificate
// question with its pinned certificates, and failures.
#include "engine/connect/connect.h"
#include "engine/connect/protection.h"

#include "core/error_handler.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "support/engine/engine_window_test.h"
#include "support/headless_services.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Queued as the answer of ftp_open, this error leads the login to the certificate question. Its
// code also appears in the recorded ShowCertificateTrustSheet call.
constexpr DomainError kUntrusted{kErrorDomainSSL, -9813};

class ConnectTest : public EngineWindowTest {
protected:
    // The base class supplies a window with a scripted protocol already attached. It is wound back
    // to the start of a login, with the server information marked as not yet read, and the calls
    // recorded so far are dropped so that a case sees only its own.
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        tw->info_valid = false;
        set_state(tw, WindowState::CONNECTING);
        EngineCalls().clear();
    }
    // One poll step of the window's current state.
    void Step()
    {
        // Errors raised during the step go to the window's own handler, for this one call only.
        // The state is read once per call, so a case sees every state in between and has to call
        // again to go on.
        ScopedErrorHandler windowErrors(tw->error_handler);
        switch (tw->ludra_state) {
        case WindowState::CONNECTING: step_connecting(tw); break;
        case WindowState::CONNECTING_CONTINUED: step_connecting_continued(tw); break;
        case WindowState::CONNECTING_ASK_SSL_CERT_ERROR: step_connecting_ask_cert(tw); break;
        case WindowState::CONNECTING_ASK_PASS: step_connecting_ask_account(tw); break;
        case WindowState::CONNECTING_ASK_PASS_FIRST: step_connecting_ask_pass_first(tw); break;
        case WindowState::SENDING_ACCT_PW: step_sending_account(tw); break;
        case WindowState::GETTING_INFO: step_getting_info(tw); break;
        case WindowState::CONNECTING_FAILED: step_connecting_failed(tw); break;
        case WindowState::SENDING_PBSZ: run_protection_step(tw); break;
        // A state the login should not reach fails the case here, where it would otherwise look
        // like a step that did nothing.
        default: FAIL() << "no step for " << tw->ludra_state;
        }
    }
};

TEST_F(ConnectTest, LoginGoesOnToTheInitialFolder)
{
    SetTextField(tw->initial_path, "ftp://127.0.0.1/pub/docs");
    Step();
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING_CONTINUED);
    // The queued answer serves one call. The first step finds the connection still in progress and
    // stays in its state; the next gets the protocol's ordinary answer and moves on.
    protocol->queued["ftp_open"] = {kDomainErrorInProgress};
    Step();
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING_CONTINUED);
    Step();
    EXPECT_EQ(tw->ludra_state, WindowState::GETTING_INFO);
    Step();
    EXPECT_TRUE(tw->info_valid);
    EXPECT_EQ(tw->ludra_state, WindowState::CHANGING_DIR);
    // The address is cut down to its path without the leading slash, "pub/docs", because the path
    // in an FTP address is relative to the login folder. The same text becomes the name for the
    // folder change that follows.
    EXPECT_STREQ(tw->initial_path, "pub/docs");
    EXPECT_STREQ(tw->cur_name.name, "pub/docs");
}

TEST_F(ConnectTest, AccountQuestionSendsTheAnswerOrGoesOnWithout)
{
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        set_state(tw, WindowState::CONNECTING_CONTINUED);
        // This answer to ftp_open means that the server wants an account as well, so the login
        // pauses at the question and does not fail.
        protocol->queued["ftp_open"] = {DomainError(kErrorDomainMacOS, -30012)};
        Step();
        EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING_ASK_PASS);
        EXPECT_TRUE(Called("AskPasswordSheet"));
        Step();  // no answer yet: waits
        EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING_ASK_PASS);
        if (answer) {
            store_answer(tw, "project-7");
            Step();
            // A given answer takes one more state than a cancelled one: it is put in cur_name and
            // sent before the server information is read.
            EXPECT_EQ(tw->ludra_state, WindowState::SENDING_ACCT_PW);
            EXPECT_STREQ(tw->cur_name.name, "project-7");
            Step();
        } else {
            // Cancelling this question does not end the login, which goes on without an account.
            // Cancelling the first password question closes the window instead.
            cancel_answer(tw);
            Step();
        }
        EXPECT_EQ(tw->ludra_state, WindowState::GETTING_INFO);
    }
}

TEST_F(ConnectTest, AcceptedCertificateIsPinnedNotValidationTurnedOff)
{
    // The pins last for the program's run: a host of its own for each run
    // of this case.
    static int runs = 0;
    const std::string pinnedHost = "pinned" + std::to_string(++runs) + ".example";
    SetTextField(tw->hostname, pinnedHost);
    protocol->peerCertificate = std::vector<std::string>{"certificate A"};
    set_state(tw, WindowState::CONNECTING_CONTINUED);
    protocol->queued["ftp_open"] = {kUntrusted};
    Step();
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING_ASK_SSL_CERT_ERROR);
    EXPECT_TRUE(Called("ShowCertificateTrustSheet -9813"));

    accept_certificate(tw, "certificate A");
    Step();
    // Accepting does not resume the refused connection. The login starts over from CONNECTING, and
    // that step hands the pin to the protocol before the connection is opened again. Validation
    // stays on throughout, so any other certificate is still refused.
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING);
    EXPECT_TRUE(tw->validate_certificates);
    Step();
    EXPECT_EQ(protocol->PinnedCertificate(), "certificate A");

    // The same certificate again: accepted without asking.
    EngineCalls().clear();
    protocol->queued["ftp_open"] = {kUntrusted};
    // The server's certificate is refused again, but the stored pin answers in the user's place.
    // This step shows no sheet, and the next one goes back to CONNECTING.
    Step();
    EXPECT_FALSE(Called("ShowCertificateTrustSheet"));
    Step();
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING);

    // Another certificate from the same host asks again; the same one from
    // another host too.
    for (auto [host, certificate] : {std::pair<std::string, std::string>{pinnedHost, "certificate B"},
                                     std::pair<std::string, std::string>{"other.example", "certificate A"}}) {
        SCOPED_TRACE(host);
        EngineCalls().clear();
        SetTextField(tw->hostname, host);
        protocol->peerCertificate = std::vector<std::string>{certificate};
        set_state(tw, WindowState::CONNECTING_CONTINUED);
        protocol->queued["ftp_open"] = {kUntrusted};
        Step();
        EXPECT_TRUE(Called("ShowCertificateTrustSheet"));
    }
}

TEST_F(ConnectTest, RejectedCertificateDisconnects)
{
    SetTextField(tw->hostname, "rejected.example");
    protocol->peerCertificate = std::vector<std::string>{"certificate C"};
    set_state(tw, WindowState::CONNECTING_CONTINUED);
    protocol->queued["ftp_open"] = {kUntrusted};
    Step();
    // Rejecting takes effect at once, with no further step. Nothing may be stored for the host, or
    // the next login would accept the certificate without asking.
    reject_certificate(tw);
    EXPECT_EQ(tw->ludra_state, WindowState::NOT_CONNECTED);
    EXPECT_TRUE(Called("new_connection_window -128"));
    EXPECT_FALSE(IsCertificateAcceptedForHost("certificate C", "rejected.example"));
}

// "Disconnect" on each security warning of a login ends the command and
// drops the connection in the engine itself: the recording window's close
// does nothing, and no step of the login runs again.
TEST_F(ConnectTest, DisconnectOnASecurityWarningEndsTheLoginHere)
{
    // The first three warnings come up while the connection is being opened, the last while
    // protection is negotiated, so that row starts in another state and scripts another operation.
    const struct {
        const char* name;
        int16_t state;
        const char* operation;
        DomainError answer;
        int32_t connectionType;
    } cases[] = {
        {"password in the clear", WindowState::CONNECTING_CONTINUED, "ftp_open", {kErrorDomainMacOS, -30023}, 0},
        {"clear to a secure server", WindowState::CONNECTING_CONTINUED, "ftp_open", {kErrorDomainMacOS, -30025}, 0},
        {"traffic not protected", WindowState::CONNECTING_CONTINUED, "ftp_open", {kErrorDomainMacOS, -30032}, 4},
        {"no encryption of all traffic", WindowState::SENDING_PBSZ, "ftp_pbsz", {kErrorDomainMacOS, -30024}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before has dropped the connection, so every later one needs a new scripted
        // protocol before its answer can be queued.
        if (!tw->protocol) protocol = ConnectTestWindow(tw);
        tw->connection_type = c.connectionType;
        tw->encrypt_traffic = true;
        set_state(tw, c.state);
        protocol->queued[c.operation] = {c.answer};
        ClearRecordedCalls();
        // The answer has to be ready before the step, because the alert is put up and answered
        // inside it.
        AnswerOKCancelAlerts(true);  // "Disconnect"
        EngineCalls().clear();
        Step();
        EXPECT_FALSE(tw->protocol);
        EXPECT_TRUE(tw->ludra_state == WindowState::NOT_CONNECTED || tw->ludra_state == WindowState::IDLE_DISC)
            << tw->ludra_state;
        EXPECT_TRUE(Called("TransferStatusUI::EndTransfer -128"));
        EXPECT_EQ(RecordedAlerts().size(), 1u);
    }
}

TEST_F(ConnectTest, CancelledFirstPasswordClosesTheWindow)
{
    set_state(tw, WindowState::CONNECTING_ASK_PASS_FIRST);
    // The answer is stored before the step runs, so the first step already finds the question
    // cancelled and has no reason to wait.
    cancel_answer(tw);
    Step();
    EXPECT_TRUE(Called("CloseTransferWindow"));
}

TEST_F(ConnectTest, FailedLoginWithoutRetryReportsAndOffersToReconnect)
{
    // The login fails in its very first operation. One step records the failure by entering
    // CONNECTING_FAILED, and the second shows the error and leaves the window disconnected.
    protocol->queued["ftp_prepare"] = {DomainError(kErrorDomainPOSIX, 111)};
    Step();
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING_FAILED);
    Step();
    EXPECT_EQ(tw->ludra_state, WindowState::NOT_CONNECTED);
    EXPECT_FALSE(EngineCallsStartingWith("ErrorSheet 111").empty());
}

// Only the end of the name is trimmed, byte by byte, and the first byte is always kept: three
// spaces become one, not an empty name. A final dot is punctuation and stays, while both bytes of
// the UTF-8 letter after "host" go.
TEST(HostNameTail, LosesTrailingBytesThatAreNoLettersDigitsOrPunctuation)
{
    struct Case {
        const char* host;
        const char* cleaned;
    };
    const Case cases[] = {
        {"ftp.example.com \t\n", "ftp.example.com"},
        {"h", "h"},
        {"   ", " "},
        {"host.", "host."},
        {"host\xc3\xa9", "host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(clean_host_name_tail(c.host), c.cleaned);
    }
}

class ConnectSheetTest : public EngineWindowTest {
protected:
    ConnectSheetTest() : EngineWindowTest(false) {}
    // The password is optional so that a missing one can be told from an empty one. The address
    // itself is always plain FTP, and any security comes from the options.
    static ItemAccessSpecConstPtr Address(const std::string& host, const std::string& user,
                                          std::optional<std::string> password, SecurityOptionsOptionalPtr options)
    {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, host, 21, user, password, "/pub", options);
        return boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
    }
};

TEST_F(ConnectSheetTest, AnonymousConnectsWithoutAskingAndGSSAPIForgetsThePassword)
{
    bool connected = false;
    // A missing password would bring up the password sheet for a named user, but an anonymous
    // login goes straight on to connecting.
    do_connect_cont(tw, Address("127.0.0.1", "anonymous", std::nullopt, nullptr),
                    [&](const ItemAccessSpecConstOptionalPtr&) { connected = true; }, nullptr);
    EXPECT_TRUE(connected);
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING);
    EXPECT_STREQ(tw->hostname, "127.0.0.1");
    EXPECT_STREQ(tw->initial_path, "/pub");
    EXPECT_FALSE(Called("AskPasswordSheet"));

    auto gssapi = boost::make_shared<SecurityOptions>(SecurityOptions::auth_GSSAPI, SecurityOptions::prot_Private);
    // Both callbacks are null, and connecting has to work without them. The address does carry a
    // password, but GSSAPI does not use it, so it must not remain in the window.
    do_connect_cont(tw, Address("127.0.0.1", "joe", std::string("secret"), gssapi), nullptr, nullptr);
    EXPECT_EQ(tw->connection_type, 1);
    EXPECT_STREQ(tw->password, "");
    EXPECT_FALSE(Called("AskPasswordSheet"));
}

TEST_F(ConnectSheetTest, NoAddressCancelsAndTooLongAHostIsRefusedWhole)
{
    bool cancelled = false;
    do_connect_cont(tw, nullptr, nullptr, [&] { cancelled = true; });
    EXPECT_TRUE(cancelled);
    // The part that is too long here is the user name, with 150 characters. It has to be refused
    // by an exception and not cut to fit, and the window must still be unconnected afterwards,
    // with no login begun.
    const auto longUser = Address("127.0.0.1", std::string(150, 'u'), std::string("pw"), nullptr);
    EXPECT_THROW(do_connect_cont(tw, longUser, nullptr, nullptr), std::exception);
    EXPECT_EQ(tw->ludra_state, WindowState::NOT_CONNECTED);
}

}  // namespace
