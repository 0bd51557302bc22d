/*
 * Follows an error from its code and optional server reply to the text, alert, sheet or question
 * the user sees. Headless services stand in for the real interface and record alerts and
 * notifications, which the tests then read back. A second observable is the set of trace reports
 * on disk, compared before and after a call, since some failures must leave one and others must
 * not. The recorded calls, the background flag and the installed settings are shared by the whole
 * process and are reset after each test.
 */
#include "core/error_alerts.h"

#include "core/error.h"
#include "core/error_alerts_settings.h"
#include "core/report_files.h"
#include "core/throw_with_backtrace.h"
#include "core/ftp_security_errors.h"
#include "support/headless_services.h"
#include "support/settings_fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::HasSubstr;
using test_support::RecordedAlerts;
using test_support::RecordedNotifications;

namespace {

// Wording expected for Mac OS error -43. The message is matched as a substring, because alerts
// embed it in a longer sentence.
const std::string kNotFoundMessage = "the file or folder could not be found";
const std::string kNotFoundExplanation = "It may have been moved, renamed or deleted.";

class ErrorAlertsTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::InstallHeadlessServices(); }
    void TearDown() override
    {
        test_support::ClearRecordedCalls();
        // A test that sets this global and did not have it reset would make later tests take the
        // background path.
        ApplicationIsInBackground = false;
        // Passing null takes out the fake settings a test may have installed, so its sound does
        // not carry over to the next.
        Utilities::InstallErrorAlertSettings(nullptr);
    }
};

// The size passed on may be smaller than the real buffer, which lets tests force truncation. It
// must be from 1 to 256: with 0 nothing is written and the returned string would be built from
// uninitialized bytes.
std::string ErrorText(DomainError error, const char* serverMessage, size_t size = 256)
{
    char buffer[256];
    GetErrorText(error, serverMessage, buffer, size);
    return buffer;
}

TEST_F(ErrorAlertsTest, ErrorTextPrefersTheServerMessage)
{
    // A server message that is not empty wins even over code 0 or an error with its own text. A
    // null or empty one falls back to the text for the code.
    const struct {
        DomainError error;
        const char* serverMessage;
        std::string text;
    } cases[] = {
        {{kErrorDomainPOSIX, 0}, nullptr, "No Error."},  // the domain plays no part for no error
        {{kErrorDomainMacOS, 0}, "", "No Error."},
        {{kErrorDomainMacOS, 0}, "226 Transfer complete", "226 Transfer complete"},
        {kFTPErrorGSSAPIFailed, "", "GSSAPI error."},
        {kFTPErrorGSSAPIFailed, "535 GSSAPI refused", "535 GSSAPI refused"},
        {{kErrorDomainMacOS, -43}, "550 No such file", "550 No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorText(c.error, c.serverMessage), c.text);
    }

    const std::string described = ErrorText({kErrorDomainMacOS, -43}, nullptr);
    EXPECT_THAT(described, HasSubstr(kNotFoundMessage));
    // Without a server message the explanation follows the message in parentheses.
    EXPECT_THAT(described, HasSubstr("(" + kNotFoundExplanation + ")"));
}

TEST_F(ErrorAlertsTest, ErrorTextFitsTheBufferWithoutSplittingACharacter)
{
    // Seven bytes would end inside the second é.
    EXPECT_EQ(ErrorText({kErrorDomainMacOS, -1}, "hhh\xC3\xA9h\xC3\xA9", 8), "hhh\xC3\xA9h");
    // Size 8 leaves room for seven characters and the terminating zero. In the case above, the
    // whole text is eight bytes, and cutting at seven would keep one byte of the last character,
    // so the result stops at six.
    EXPECT_EQ(ErrorText({kErrorDomainMacOS, -1}, "abcdefghij", 8), "abcdefg");
    char untouched[4] = "xyz";
    GetErrorText({kErrorDomainMacOS, -1}, "text", untouched, 0);
    EXPECT_STREQ(untouched, "xyz") << "a buffer of size 0 is never written";
}

TEST_F(ErrorAlertsTest, DescribingAnErrorWritesNoTraceReport)
{
    // Reports are compared with a snapshot, so those left by other tests do not count.
    const auto before = core_test::WrittenReports();
    // The returned text is ignored; only the side effect on the report folder matters here.
    ErrorText({kErrorDomainMacOS, -43}, nullptr);
    EXPECT_TRUE(core_test::NewReports(before).empty());
}

TEST_F(ErrorAlertsTest, ReportErrorShowsTheErrorOrNothing)
{
    // With code 0, null and empty messages differ: null shows nothing, while an empty string shows
    // "No Error.".
    ReportError(0, nullptr);
    EXPECT_TRUE(RecordedAlerts().empty()) << "no error and no message: nothing shown";

    ReportError(0, "");
    ASSERT_EQ(RecordedAlerts().size(), 1u);
    EXPECT_EQ(RecordedAlerts()[0].message, "No Error.");

    ReportError(-43, "550 Permission denied");
    ASSERT_EQ(RecordedAlerts().size(), 2u);
    EXPECT_EQ(RecordedAlerts()[1].message, "550 Permission denied");
    // The server's words replace both parts of the alert, so the explanation for -43 must not
    // appear beside them.
    EXPECT_EQ(RecordedAlerts()[1].explanation, std::nullopt);

    // The snapshot is taken just before this call, so exactly one new report can be put down to
    // it.
    const auto before = core_test::WrittenReports();
    ReportError(-43, nullptr);
    ASSERT_EQ(RecordedAlerts().size(), 3u);
    const auto& alert = RecordedAlerts()[2];
    EXPECT_EQ(alert.kind, "RunErrorAlert");
    EXPECT_THAT(alert.message, HasSubstr(kNotFoundMessage));
    EXPECT_EQ(alert.explanation, kNotFoundExplanation);
    EXPECT_EQ(core_test::NewReports(before).size(), 1u) << "a failure of the program leaves a trace report";
}

TEST_F(ErrorAlertsTest, TransferWindowErrorsBeepInTheBackgroundAndLeaveNoTraceReport)
{
    const auto settings = std::make_shared<test_support::FakeErrorAlertSettings>();
    settings->notifySound = "Glass";
    Utilities::InstallErrorAlertSettings(settings);
    const auto before = core_test::WrittenReports();

    // The first error arrives while the application is active and must show an alert without a
    // sound; the second differs in the background flag and must do both.
    ReportTransferWindowError(-43, "550 x: No such file or directory");
    EXPECT_TRUE(RecordedNotifications().empty()) << "no beep while the application is active";

    ApplicationIsInBackground = true;
    ReportTransferWindowError(-30004, "451 Try again later");
    ASSERT_EQ(RecordedNotifications().size(), 1u);
    EXPECT_EQ(RecordedNotifications()[0].kind, "do_notif");
    EXPECT_EQ(RecordedNotifications()[0].notifyKind, 1);
    // The sound comes from the installed settings, which is why the fake ones were given a name
    // that can be recognised.
    EXPECT_EQ(RecordedNotifications()[0].sound, "Glass");
    EXPECT_FALSE(RecordedNotifications()[0].force);

    // The alert is shown in both states; being in the background adds the notification and does
    // not replace the alert.
    ASSERT_EQ(RecordedAlerts().size(), 2u);
    EXPECT_EQ(RecordedAlerts()[0].message, "550 x: No such file or directory");
    EXPECT_EQ(RecordedAlerts()[1].message, "451 Try again later");
    EXPECT_TRUE(core_test::NewReports(before).empty()) << "a server's refusal is no fault of the program";
}

TEST_F(ErrorAlertsTest, ExceptionsInAWindowBecomeASheetWhenTheWindowCanTakeOne)
{
    // No window exists behind this pointer. It is an arbitrary value that is not null, used to
    // check which window the alert was attached to.
    auto* window = reinterpret_cast<WindowRef>(0x1000);
    for (const bool canTake : {true, false}) {
        SCOPED_TRACE(canTake ? "sheet" : "modal alert");
        // Both passes run in one test, so the first alert has to be cleared for the count of one
        // to hold on the second.
        test_support::ClearRecordedCalls();
        test_support::SetWindowsCanTakeSheets(canTake);
        try {
            ThrowWithBacktrace(OSError(-43));
        } catch (...) {
            // Has to be called inside the catch block, because it takes no exception argument and
            // reads the one being handled.
            ReportCurrentExceptionInWindow(window);
        }
        ASSERT_EQ(RecordedAlerts().size(), 1u);
        EXPECT_EQ(RecordedAlerts()[0].kind, canTake ? "ErrorAlertSheet" : "RunErrorAlert");
        EXPECT_THAT(RecordedAlerts()[0].message, HasSubstr(kNotFoundMessage));
        EXPECT_EQ(RecordedAlerts()[0].explanation, kNotFoundExplanation);
        // The modal fallback must not carry the window along, so null is expected when no sheet is
        // possible.
        EXPECT_EQ(RecordedAlerts()[0].window, canTake ? window : nullptr);
    }
}

TEST_F(ErrorAlertsTest, SecurityWarningsAskWhetherToDisconnect)
{
    // Every row is asked with the server text "534 Policy", yet the known warnings keep their own
    // wording, the reverse of GetErrorText. Only the last row, with a different domain, shows the
    // server's text.
    const struct {
        DomainError error;
        std::string message;
    } cases[] = {
        {kFTPErrorReceivedDataNotProtected,
         "The data received from the server was not secure. This could mean that the server, or your connection to "
         "it, has been compromised."},
        {kFTPErrorCannotProtectSentData, "The data to be sent to the server could not be transmitted securely."},
        {kFTPErrorPasswordInTheClear,
         "If you do not disconnect, your password will be sent over the network in the clear."},
        {kFTPErrorPasswordInTheClearToSecureServer,
         "If you do not disconnect, your password will be sent over the network in the clear to a server that "
         "supports security."},
        {kFTPErrorNoEncryptionOfAllTraffic,
         "The server does not support encryption of all traffic.  If you do not disconnect, your file transfers will "
         "be sent over the network in the clear.  Your password, however, will be protected by encryption."},
        {{kErrorDomainPOSIX, -30023}, "534 Policy"},  // another domain: not the clear-password warning
    };
    // Each warning is tried with both answers, so the result cannot be a constant or depend on the
    // kind of warning.
    for (const bool disconnect : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            test_support::ClearRecordedCalls();
            test_support::AnswerOKCancelAlerts(disconnect);
            // The OK button is labelled "Disconnect", so an OK answer returns true and "Ignore"
            // returns false.
            EXPECT_EQ(ConfirmSecurityWarning(c.error, "534 Policy"), disconnect);
            ASSERT_EQ(RecordedNotifications().size(), 1u);
            EXPECT_EQ(RecordedNotifications()[0].kind, "notify_attention") << "the user's attention first";
            ASSERT_EQ(RecordedAlerts().size(), 1u);
            const auto& alert = RecordedAlerts()[0];
            EXPECT_EQ(alert.kind, "RunOKCancelAlert");
            EXPECT_EQ(alert.message, c.message);
            EXPECT_EQ(alert.firstButton, "Disconnect");
            EXPECT_EQ(alert.secondButton, "Ignore");
            EXPECT_EQ(alert.helpAnchor, std::nullopt);
        }
    }
}

}  // namespace
