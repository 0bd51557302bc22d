/*
 * Turns result codes, server messages and the exception being handled into the text of alerts and
 * confirmations. GetErrorText picks the wording for a code and writes it into the caller's buffer;
 * where neither the server nor a fixed text supplies it, the error is thrown and caught again so
 * that DescribeCurrentException words it. The functions for the current exception log it first and
 * then show that same description. ConfirmSecurityWarning looks in its own table of warnings
 * before it falls back to GetErrorText.
 */
#include "core/error_alerts.h"

#include "core/error.h"
#include "core/error_alerts_settings.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_notifications.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript_text.h"
#include "core/ftp_security_errors.h"

#include <boost/format.hpp>

#include <string>

namespace {

// The sizes of the texts that the alerts show.
constexpr size_t kAlertTextSize = 256;
// Limits only the fallback through GetErrorText; warnings found in the table are returned as whole
// strings and are not cut.
constexpr size_t kSecurityWarningTextSize = 512;

// Null and "" both count as no message, so an empty server reply falls through to the error's own
// description.
bool HasText(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

// The description of an error that comes with no server message: thrown and
// caught so that it is described the way any exception is. Nothing of it is
// logged: the stack of this throw must not turn up in a later, unrelated
// trace report.
std::string DescribeErrorValue(DomainError error)
{
    // Declared outside the try block so that it is still in force while the catch block describes
    // the error.
    ScopedExceptionLoggingSuppression quiet;
    try {
        ThrowWithBacktrace(error);
    } catch (...) {
        const ErrorDescription description = DescribeCurrentException();
        // A missing and an empty explanation are treated alike, which avoids a trailing "()" after
        // the message.
        if (!description.explanation || description.explanation->empty()) return description.message;
        return (boost::format(LocalizedString(
                    "%1% (%2%)",
                    "AppleScript error message; %1% = message; %2% = explanation (example: 'The document XYZZY could "
                    "not be saved because the disk is full. (Try emptying the trash to make more space available)')")) %
                description.message % *description.explanation)
            .str();
    }
}

// The message is both the lookup key and the English text, so rewording it here also changes the
// key that a translation is found under.
struct SecurityWarning {
    DomainError error;
    const char* message;
    const char* comment;
};

// Compared in this order; the texts are the keys of the strings table.
const SecurityWarning kSecurityWarnings[] = {
    {kFTPErrorReceivedDataNotProtected,
     "The data received from the server was not secure. This could mean that the server, or your connection to it, "
     "has been compromised.",
     "Security warning message (check protection level on incoming data)"},
    {kFTPErrorCannotProtectSentData, "The data to be sent to the server could not be transmitted securely.",
     "Security warning message"},
    {kFTPErrorPasswordInTheClear,
     "If you do not disconnect, your password will be sent over the network in the clear.",
     "Security warning message (warn when sending password insecurely)"},
    {kFTPErrorPasswordInTheClearToSecureServer,
     "If you do not disconnect, your password will be sent over the network in the clear to a server that supports "
     "security.",
     "Security warning message (warn when sending password insecurely to secure server)"},
    {kFTPErrorNoEncryptionOfAllTraffic,
     "The server does not support encryption of all traffic.  If you do not disconnect, your file transfers will be "
     "sent over the network in the clear.  Your password, however, will be protected by encryption.",
     "Security warning message (server does not support encryption)"},
};

// For an error in the table the server's message is ignored. Others, such as
// kFTPErrorGSSAPIFailed, get the server's message if there is one, else GetErrorText's wording.
std::string SecurityWarningText(DomainError error, const char* serverMessage)
{
    for (const SecurityWarning& warning : kSecurityWarnings) {
        if (error == warning.error) return LocalizedString(warning.message, warning.comment);
    }
    char text[kSecurityWarningTextSize];
    GetErrorText(error, serverMessage, text, sizeof text);
    return text;
}

}  // namespace

void GetErrorText(DomainError error, const char* serverMessage, char* buffer, size_t size)
{
    // With no room even for the terminator, the write to buffer[0] below would be out of bounds.
    if (size == 0) return;
    // Leaves a valid empty string in the buffer should a later step throw before anything is
    // copied.
    buffer[0] = '\0';
    if (!error) {
        if (HasText(serverMessage)) {
            Utilities::CopyUTF8Bounded(buffer, size, serverMessage);
            return;
        }
        try {
            Utilities::CopyUTF8Bounded(buffer, size, LocalizedString("No Error.", "Error message when there is no error"));
        } catch (...) {
            LogCurrentException();
            buffer[0] = '\0';
        }
        return;
    }
    // The server's own words win over any description made here, so this test has to come before
    // the GSSAPI text and the table lookup.
    if (HasText(serverMessage)) {
        Utilities::CopyUTF8Bounded(buffer, size, serverMessage);
        return;
    }
    if (error == kFTPErrorGSSAPIFailed) {
        Utilities::CopyUTF8Bounded(buffer, size, "GSSAPI error.");
        return;
    }
    Utilities::CopyUTF8Bounded(buffer, size, DescribeErrorValue(error));
}

void GetOSStatusErrorText(int32_t code, const char* serverMessage, char* buffer, size_t size)
{
    GetErrorText(DomainError::FromOSStatus(code), serverMessage, buffer, size);
}

void ReportError(int32_t code, const char* serverMessage)
{
    // Tests for null, not for empty text: code -43 with "" takes this branch and shows the
    // description from GetErrorText, while -43 with null is thrown below and is also logged.
    if (serverMessage != nullptr) {
        char text[kAlertTextSize];
        GetOSStatusErrorText(code, serverMessage, text, sizeof text);
        RunErrorAlert(text);
        return;
    }
    if (code == 0) return;
    try {
        // Thrown rather than described directly, because ReportCurrentException works only on an
        // exception being handled.
        ThrowWithBacktrace(OSError(code));
    } catch (...) {
        ReportCurrentException();
    }
}

void ReportCurrentException()
{
    // Logged before the modal alert, so the report does not wait for the user to dismiss it.
    LogCurrentException();
    const ErrorDescription description = DescribeCurrentException();
    RunErrorAlert(description.message, description.explanation, description.help);
}

void ReportTransferWindowError(int32_t code, const char* serverMessage)
{
    char text[kAlertTextSize];
    GetOSStatusErrorText(code, serverMessage, text, sizeof text);
    if (ApplicationIsInBackground) {
        // The local string keeps the characters behind c_str() alive for the whole call below.
        const std::string sound = Utilities::NotifySoundSetting();
        do_notif(kNotifyBeep, sound.c_str(), false);
    }
    RunErrorAlert(text);
}

void ReportCurrentExceptionInWindow(WindowRef window)
{
    LogCurrentException();
    const ErrorDescription description = DescribeCurrentException();
    if (WindowCanTakeSheet(window)) {
        ErrorAlertSheet(window, description.message, description.explanation, description.help, {});
    } else {
        RunErrorAlert(description.message, description.explanation, description.help);
    }
}

bool ConfirmSecurityWarning(DomainError error, const char* serverMessage)
{
    try {
        const std::string message = SecurityWarningText(error, serverMessage);
        // Comes before the alert because RunOKCancelAlert returns only once the user has answered.
        notify_attention(nullptr);
        // Disconnect is the OK button, so the alert's true can be returned as it is; swapping the
        // two labels would invert the answer.
        return RunOKCancelAlert(message, std::nullopt,
                                LocalizedString("Disconnect", "Security alert: Disconnect button"),
                                LocalizedString("Ignore", "Security alert: Ignore button"), std::nullopt);
    } catch (...) {
        LogCurrentException();
        // A failure in building the text, in the notification or in the alert ends here, and the
        // connection is given up rather than continued without the user's consent.
        return true;
    }
}
