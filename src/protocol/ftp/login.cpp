// Logging in: the greeting, the FTP proxies, "AUTH TLS" or the security
// probes and exchanges, "USER", "PASS" with one-time-password challenges,
// and with TLS the protection buffer and level.
#include "protocol/ftp/ftp.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_notifications.h"
#include "core/transcript.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/one_time_password.h"
#include "protocol/ftp/routes.h"
#include "protocol/login_prompts.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

#include <cerrno>
#include <cstring>

namespace {

// A server that knows ADAT answers 503 here, because no AUTH came first. login_probe_reply looks
// for exactly that code.
constexpr const char* kADATProbe =
    "ADAT This command is checking whether this server supports Kerberos or GSS security, see RFC 2228";
// Asks for a mechanism that does not exist, so a server that knows AUTH answers 504 and no
// exchange begins.
constexpr const char* kAUTHProbe =
    "AUTH This command is checking whether this server supports Kerberos or GSS security, see RFC 2228";
// A password equal to this text is not sent: login_send_password shows the server's challenge to
// the user, and login_wait_for_answer writes the answer over it.
constexpr const char* kChallengeMarker = "***CHALLENGE***";
// TLS on this port begins with the connection itself, so login_security sends no "AUTH TLS" there.
constexpr uint16_t kImplicitTLSPort = 990;

// True for completion replies only: 230 passes, while 120 (preliminary) and 331 (more is needed)
// do not.
bool Positive(int code)
{
    return code >= 200 && code <= 299;
}

// A null or empty name becomes "anonymous", so "USER" goes out with a name in either case.
std::string UserOrAnonymous(const char* user)
{
    return user && user[0] ? user : "anonymous";
}

// Only the first nine characters are compared, so "anonymous-guest" counts too. Null and empty
// count because UserOrAnonymous sends "anonymous" for them.
bool IsAnonymous(const char* user)
{
    return !user || user[0] == 0 || std::strncmp(user, "anonymous", 9) == 0;
}

// The offset of needle in text, ignoring ASCII case; npos when absent.
size_t FindIgnoringCase(const std::string& text, const char* needle)
{
    // ifind_first gives an empty range when nothing matches. For "Send OTP-MD5 5 ab" and "otp-"
    // the offset is 5.
    const auto found = boost::algorithm::ifind_first(text, needle);
    return found.empty() ? std::string::npos : static_cast<size_t>(found.begin() - text.begin());
}

// The localised default password of anonymous logins.
std::string DefaultAnonymousPassword()
{
    return LocalizedString("qovix@", "FTP IProtocol: default anonymous FTP password");
}

}  // namespace

// Runs the login as a state machine. mOpenStep names the step to do, and a step that succeeds sets
// the next one before it returns. An empty Step makes the loop go straight on; a Step that holds a
// DomainError, even the success value, ends the call. While the result is in progress the caller
// calls again with the same host, user and password buffer, and the login resumes where it
// stopped.
DomainError FTP::ftp_open(const char* host, uint16_t port, const char* user, char* password, uint8_t authCode,
                          bool protectData, bool validateCertificates)
{
    try {
        for (;;) {
            Step step;
            switch (mOpenStep) {
            case 0:
                // These options are taken at step 0 only. Later calls of the same login go by the
                // members, whatever they pass.
                mAuthCode = authCode;
                mProtectData = protectData;
                mValidateCertificates = validateCertificates;
                step = open_connect(host, port);
                break;
            case 4: step = open_wait_connected(); break;
            case 5: step = login_greeting(); break;
            case 6: step = login_proxy_open(host); break;
            case 7: step = login_proxy_open_reply(); break;
            case 8: step = login_firewall_user(host); break;
            case 9: step = login_firewall_user_reply(); break;
            case 10: step = login_firewall_password(); break;
            case 11: step = login_firewall_password_reply(); break;
            case 12: step = login_site(host); break;
            case 13: step = login_site_reply(); break;
            case 14: step = login_security(); break;
            case 15: step = login_plain_user(host, user); break;
            case 16: step = login_user_reply(); break;
            case 17: step = login_before_password(host, user, password); break;
            case 18: step = login_password_reply(user, password); break;
            case 19: step = login_mechanism_reply(); break;
            case 20: step = login_adat_reply(); break;
            case 21: step = login_user_after_security(host, user); break;
            case 22: step = login_send_password(user, password); break;
            case 23: step = login_wait_for_answer(password); break;
            // One method reads the replies to both probes; true stands for the ADAT probe, which
            // is sent first.
            case 24: step = login_probe_reply(true); break;
            case 25: step = login_probe_reply(false); break;
            case 26: step = open_wait_to_reconnect(); break;
            case 27: step = login_tls_reply(); break;
            case 28: step = login_tls_start(); break;
            case 29: step = login_tls_handshake(); break;
            case 30: step = login_pbsz(); break;
            case 31: step = login_prot(); break;
            case 32: step = open_reverse_lookup(); break;
            // Fail also puts the step back to 0, so an unknown number does not block the next
            // login.
            default: step = Fail(ftp_errors::kBadStep); break;
            }
            if (step) return *step;
        }
    } catch (...) {
        // An exception may leave a step half done, so the next call must start again from the
        // connection.
        mOpenStep = 0;
        return DomainErrorFromCurrentException();
    }
}

// A login reply waits at most the stall limit: a server that never answers
// (an implicit-TLS server taken for a plain one) fails the attempt. A
// preliminary reply (a "120" greeting) restarts the wait.
DomainError FTP::AwaitReply()
{
    // While time is left, ReplyDeadlinePassed also asks for a wake-up, so the limit is noticed
    // even if the server stays silent. With a stall limit of 0 there is no deadline.
    const DomainError result = get_reply();
    if (result != kLineNotComplete) return result;
    if (!ReplyDeadlinePassed()) return kDomainErrorInProgress;
    return ReplyStallFailure();
}

// Steps pass in-progress results through here as well. Those keep mOpenStep, so the next ftp_open
// repeats the same step; a real error resets it, and a later attempt connects anew.
FTP::Step FTP::Fail(DomainError error)
{
    if (!error.IsInProgress()) mOpenStep = 0;
    return error;
}

// Returns a Step that holds a DomainError without an error, which ends ftp_open with success.
// std::nullopt would make the loop run step 0 and connect again.
FTP::Step FTP::LoggedIn()
{
    mOpenStep = 0;
    return DomainError();
}

// When ftp_schedule_retry accepts, the caller sees only a login in progress and the error is not
// reported. Otherwise the error ends the attempt.
FTP::Step FTP::RetryOrFail(DomainError error)
{
    if (ftp_schedule_retry()) return kDomainErrorInProgress;
    return Fail(error);
}

// True when a closed connection can be put down to a probe: one was sent, and no reply has shown
// that the server knows security commands. mSecurityProbeDone stays set on purpose, since
// login_security skips the probes when it finds it set. Clearing it here would repeat the probe
// and the drop without end.
bool FTP::DroppedOnProbe()
{
    if (!mControl->Disconnected() || !mSecurityProbeDone || mServerKnowsSecurity) return false;
    tprintf("The server closed the connection on a security probe; connecting again without it\n");
    mControl->Release();
    // The callers then return std::nullopt, so ftp_open connects again within the same call.
    mOpenStep = 0;
    return true;
}

FTP::Step FTP::login_greeting()
{
    for (;;) {
        const DomainError read = AwaitReply();
        if (read) return Fail(read);
        // 120: the service is ready soon; the real greeting follows.
        if (mReplyCode == 120) continue;
        break;
    }
    if (Positive(mReplyCode)) {
        // read_reply depends on this type: it takes a bare quoted path as a 257 reply only from
        // such a server.
        if (findString("Macintosh Resident FTP server", mServerMessage, true, false) >= 0) {
            mServerType = serverType_MacintoshResident;
            mMacBinaryStateUnknown = true;
        }
        if (!mProxyInUse) {
            mOpenStep = 14;
            return std::nullopt;
        }
        // Indexed by proxy type less 1. Step 8 logs in to the proxy first, 6 sends "OPEN" with the
        // host, and 14 goes on as without a proxy; type 3, for example, reads entry 2 and goes to
        // step 6. A type sent to step 8 also needs a case in login_firewall_user and in
        // AfterFirewallLogin, which refuse types they do not list.
        static const int16_t kNextStep[] = {8, 8, 6, 8, 14, 8, 14, 14};
        if (mProxyType < 1 || mProxyType > 8) return Fail(ftp_errors::kProxyRefused);
        mOpenStep = kNextStep[mProxyType - 1];
        return std::nullopt;
    }
    // Both kinds of refusal may be retried; 421 only changes the error reported when no retry is
    // made.
    return RetryOrFail(mReplyCode == 421 ? ftp_errors::kServiceClosing : ftp_errors::kUnexpectedReply);
}

FTP::Step FTP::login_proxy_open(const char* host)
{
    const std::string target = host;
    if (const DomainError sent = send_cmd_converted("OPEN ", &target)) return Fail(sent);
    mOpenStep = 7;
    return std::nullopt;
}

FTP::Step FTP::login_proxy_open_reply()
{
    if (const DomainError read = AwaitReply()) return Fail(read);
    // Wider than Positive: a 3xx reply, such as 331 asking for a user name, also leads on to the
    // login at the target.
    if (mReplyCode < 200 || mReplyCode > 399) return Fail(ftp_errors::kProxyRefused);
    mOpenStep = 14;
    return std::nullopt;
}

FTP::Step FTP::login_firewall_user(const char* host)
{
    // Builds the "USER" text for the proxy's own account. With proxy user fw and host files it
    // becomes "fw SITE", "fw" or "fw@files", depending on the type.
    std::string text = ProxyUsername.Get();
    switch (mProxyType) {
    case proxyType_SiteHostname: text += " SITE"; break;
    case proxyType_UserAfterLogon:
    case proxyType_Transparent: break;
    case proxyType_UserFireIDAtRemoteHost: text += std::string("@") + host; break;
    default: return Fail(ftp_errors::kProxyRefused);
    }
    if (const DomainError sent = send_cmd_converted("USER ", &text)) return Fail(sent);
    mOpenStep = 9;
    return std::nullopt;
}

FTP::Step FTP::login_firewall_user_reply()
{
    if (const DomainError read = AwaitReply()) return Fail(read);
    // A proxy that asks for no password answers 2xx at once; step 10 is then skipped.
    if (Positive(mReplyCode)) return AfterFirewallLogin();
    if (mReplyCode / 100 == 3) {
        mOpenStep = 10;
        return std::nullopt;
    }
    // 530 has an error of its own, so a refused proxy account can be told from other proxy
    // failures.
    return Fail(mReplyCode == 530 ? ftp_errors::kProxyLoginRefused : ftp_errors::kProxyRefused);
}

// Called after the proxy's user reply and after its password reply, so both ways of being accepted
// lead to the same next step. The SITE kind must still name the target host at step 12; the others
// go on to the security step.
FTP::Step FTP::AfterFirewallLogin()
{
    switch (mProxyType) {
    case proxyType_SiteHostname: mOpenStep = 12; return std::nullopt;
    case proxyType_UserAfterLogon:
    case proxyType_Transparent:
    case proxyType_UserFireIDAtRemoteHost: mOpenStep = 14; return std::nullopt;
    default: return Fail(ftp_errors::kProxyRefused);
    }
}

// Serves two points of the login: "PASS" after the proxy's own "USER", and "ACCT" when
// login_password_reply gets a 332 from the server and comes back to step 10.
FTP::Step FTP::login_firewall_password()
{
    std::string password = ProxyPassword.Get();
    const DomainError sent =
        send_cmd_converted(mProxyType == proxyType_UserRemoteIDAtRemoteHostFireID ? "ACCT " : "PASS ", &password);
    // Done before the result is looked at, so a failed send does not return with the password
    // still in this copy.
    std::fill(password.begin(), password.end(), '\0');
    if (sent) return Fail(sent);
    mOpenStep = 11;
    return std::nullopt;
}

FTP::Step FTP::login_firewall_password_reply()
{
    if (const DomainError read = AwaitReply()) return Fail(read);
    if (Positive(mReplyCode)) {
        // The firewall account of this kind completes the login.
        if (mProxyType == proxyType_UserRemoteIDAtRemoteHostFireID) return LoggedIn();
        return AfterFirewallLogin();
    }
    return Fail(mReplyCode == 530 ? ftp_errors::kProxyLoginRefused : ftp_errors::kProxyRefused);
}

FTP::Step FTP::login_site(const char* host)
{
    const std::string target = host;
    if (const DomainError sent = send_cmd_converted("SITE ", &target)) return Fail(sent);
    mOpenStep = 13;
    return std::nullopt;
}

FTP::Step FTP::login_site_reply()
{
    if (const DomainError read = AwaitReply()) return Fail(read);
    // Without a 2xx the proxy has not accepted the target host, so the login must not go on to the
    // target's "USER".
    if (!Positive(mReplyCode)) return Fail(ftp_errors::kProxyRefused);
    mOpenStep = 14;
    return std::nullopt;
}

FTP::Step FTP::login_security()
{
    if (mAuthCode == authCode_TLS) {
        // Goes straight to "USER", past the reply and handshake steps 27 to 29, which belong to
        // "AUTH TLS".
        if (mControlPort == kImplicitTLSPort) {
            mSecurityProbeDone = false;
            mOpenStep = 15;
            return std::nullopt;
        }
        // Sent before "USER", so that the user name and password wait until step 29 has seen the
        // handshake through.
        if (const DomainError sent = send_cmd_verbatim("AUTH TLS", nullptr)) return Fail(sent);
        mOpenStep = 27;
        return std::nullopt;
    }
    // These kinds learn the target host from the "USER" text. Before that the proxy itself would
    // answer a probe, and the answer would say nothing about the target.
    const bool proxyTakesUserAtHost =
        mProxyInUse && (mProxyType == proxyType_UserAfterLogon || mProxyType == proxyType_UserWithNoLogon ||
                        mProxyType == proxyType_UserRemoteIDAtRemoteHostFireID ||
                        mProxyType == proxyType_UserRemoteIDAtFireIDAtRemoteHost);
    // The probes are skipped when NoAdat is set and no mechanism was asked for, when a probe was
    // already sent, when no mechanism was asked for and the warning that uses the result is off,
    // or when the proxy would answer them. Clearing mSecurityProbeDone lets a later login probe
    // again, and stops DroppedOnProbe from blaming a probe for a drop on this connection.
    if ((NoAdat.Get() && mAuthCode == authCode_None) || mSecurityProbeDone ||
        (mAuthCode == authCode_None && !WarnCleartextSecureServer.Get()) || proxyTakesUserAtHost) {
        mSecurityProbeDone = false;
        mOpenStep = 15;
        return std::nullopt;
    }
    if (const DomainError sent = send_cmd_verbatim(kADATProbe, nullptr)) return Fail(sent);
    // Set only after the send succeeded. From here on, a closed connection may be taken as the
    // server's answer to the probe.
    mSecurityProbeDone = true;
    mOpenStep = 24;
    return std::nullopt;
}

// The probes ask only whether the server knows the commands, so a refusal is a normal answer and
// the login goes on after it.
FTP::Step FTP::login_probe_reply(bool adatProbe)
{
    const DomainError read = AwaitReply();
    // Waiting must be sorted out first, because the next check treats whatever is left as a
    // possible drop.
    if (read.IsInProgress()) return read;
    // A server that does not know the probe may close the connection on it.
    if (read) return DroppedOnProbe() ? std::nullopt : Fail(read);
    // 503 says that ADAT is known but came too early, 504 that AUTH is known but not the
    // mechanism. login_before_password uses the flag for its warning, and once it is set
    // DroppedOnProbe no longer connects again.
    if (mReplyCode == (adatProbe ? 503 : 504)) mServerKnowsSecurity = true;
    // A server may answer, say, 500 and then close at once, so the drop is looked for after a good
    // read too.
    if (DroppedOnProbe()) return std::nullopt;
    if (adatProbe) {
        if (const DomainError sent = send_cmd_verbatim(kAUTHProbe, nullptr)) return Fail(sent);
        mOpenStep = 25;
        return std::nullopt;
    }
    // Without GSSAPI or Kerberos to ask for, the probes were only there to learn about the server,
    // and the plain "USER" follows.
    if (mAuthCode != authCode_GSSAPI && mAuthCode != authCode_KerberosV4) {
        mOpenStep = 15;
        return std::nullopt;
    }
    const char* mechanism = mAuthCode == authCode_GSSAPI ? "GSSAPI" : "KERBEROS_V4";
    if (const DomainError sent = send_cmd_verbatim("AUTH ", mechanism)) return Fail(sent);
    mOpenStep = 19;
    return std::nullopt;
}

FTP::Step FTP::login_mechanism_reply()
{
    using namespace ftp_errors;
    if (const DomainError read = AwaitReply()) return Fail(read);
    switch (mReplyCode) {
    case 234:
        // 234 accepts the mechanism without further data, so the ADAT exchange is skipped and
        // "USER" comes next.
        mControlProtection = 2;
        mOpenStep = 21;
        return std::nullopt;
    case 334:
        // No security mechanism is part of this system: GSSAPI ends here;
        // Kerberos sends its (empty) security data.
        if (mAuthCode == authCode_GSSAPI) return Fail(kGSSAPIFailed);
        if (const DomainError sent = send_cmd_verbatim("ADAT ", "")) return Fail(sent);
        mOpenStep = 20;
        return std::nullopt;
    // Only 421 and the codes not listed here may be retried. The listed refusals fail at once,
    // each with its own error where there is one.
    case 421: return RetryOrFail(kServiceClosing);
    case 431: return Fail(kSecurityResourceMissing);
    case 500:
    case 502: return Fail(kMechanismUnknown);
    case 501: return Fail(kUnexpectedReply);
    case 504: return Fail(kMechanismUnsupported);
    case 533: return Fail(kProtectionPolicyRefused);
    case 534: return Fail(kSecurityRefused);
    default: return RetryOrFail(kUnexpectedReply);
    }
}

FTP::Step FTP::login_adat_reply()
{
    using namespace ftp_errors;
    if (const DomainError read = AwaitReply()) return Fail(read);
    const bool gssapi = mAuthCode == authCode_GSSAPI;
    if (Positive(mReplyCode)) {
        // Security data in a success reply would still have to be checked by the mechanism, and
        // there is none, so the login fails although the code is 2xx.
        if (gssapi && std::strncmp(mServerMessage, "ADAT=", 5) == 0) {
            tprintf("sec_gss_get_auth_data returns %d,%d\n", kGSSAPIFailed.GetDomain(), kGSSAPIFailed.GetCode());
            return Fail(kGSSAPIFailed);
        }
        mSecurityExchangeDone = true;
        mControlProtection = 2;
        mOpenStep = 21;
        return std::nullopt;
    }
    switch (mReplyCode) {
    case 335: return Fail(gssapi && std::strcmp(mServerMessage, "rcmd") == 0 ? kGSSAPIFailed : kUnexpectedReply);
    case 421: return RetryOrFail(kServiceClosing);
    case 500: return Fail(kMechanismUnknown);
    case 501:
    case 503: return Fail(kUnexpectedReply);
    case 533: return Fail(kProtectionPolicyRefused);
    case 535: return Fail(gssapi ? kGSSAPIExchangeFailed : kUnexpectedReply);
    default: return RetryOrFail(kUnexpectedReply);
    }
}

FTP::Step FTP::login_user_after_security(const char* host, const char* user)
{
    // After a security exchange the proxy type plays no part: with user bob and host files, a
    // proxy in use gets "bob@files".
    std::string text = UserOrAnonymous(user);
    if (mProxyInUse) text += std::string("@") + host;
    if (const DomainError sent = send_cmd_converted("USER ", &text)) return Fail(sent);
    mOpenStep = 16;
    return std::nullopt;
}

FTP::Step FTP::login_plain_user(const char* host, const char* user)
{
    // The order of the conditions gives the order of the parts. For user bob, proxy user fw and
    // host files the text is "bob@files", "bob@fw@files" or "bob@files fw", by proxy type; the
    // remaining types send "bob" alone.
    std::string text = UserOrAnonymous(user);
    if (mProxyInUse) {
        if (mProxyType == proxyType_UserRemoteIDAtFireIDAtRemoteHost) text += "@" + ProxyUsername.Get();
        if (mProxyType == proxyType_UserAfterLogon || mProxyType == proxyType_UserWithNoLogon ||
            mProxyType == proxyType_UserRemoteIDAtRemoteHostFireID ||
            mProxyType == proxyType_UserRemoteIDAtFireIDAtRemoteHost)
            text += std::string("@") + host;
        if (mProxyType == proxyType_UserRemoteIDAtRemoteHostFireID) text += " " + ProxyUsername.Get();
    }
    // A close that follows the last probe reply may show only when "USER" is sent. DroppedOnProbe
    // then sets step 0, and the login starts over without the probes.
    if (const DomainError sent = send_cmd_converted("USER ", &text))
        return DroppedOnProbe() ? std::nullopt : Fail(sent);
    mOpenStep = 16;
    return std::nullopt;
}

FTP::Step FTP::login_user_reply()
{
    for (;;) {
        const DomainError read = AwaitReply();
        if (read.IsInProgress()) return read;
        // The same late close can also show up while the reply to "USER" is awaited.
        if (read) return DroppedOnProbe() ? std::nullopt : Fail(read);
        // A late answer to the probe; the reply to "USER" follows.
        if (mReplyCode == 504 && std::strncmp(mServerMessage, "AUTH THIS unsupported", 21) == 0) continue;
        break;
    }
    if (Positive(mReplyCode)) {
        // Logged in without a password; with TLS the data connections are
        // still to be protected.
        if (mAuthCode != authCode_TLS) return LoggedIn();
        mOpenStep = 30;
        return std::nullopt;
    }
    switch (mReplyCode) {
    // A challenge that comes with this reply stays in mServerMessage, where steps 17 and 22 read
    // it. No command may be sent in between, since send_cmd empties that text.
    case 331:
    case 336: mOpenStep = 17; return std::nullopt;
    case 421: return RetryOrFail(ftp_errors::kServiceClosing);
    case 530: return RetryOrFail(ftp_errors::kRawUserRefused);
    default: return RetryOrFail(ftp_errors::kUnexpectedReply);
    }
}

FTP::Step FTP::login_before_password(const char* host, const char* user, const char* password)
{
    // Set before the checks, because a warning ends the call as an error. If the caller calls
    // ftp_open again, the login goes on at step 22 and does not warn a second time.
    mOpenStep = 22;
    // Nothing to warn about when a security mechanism was chosen, or when there is no named user
    // with a password of their own.
    if (mAuthCode != authCode_None || !user || !user[0] || !password || !password[0]) return std::nullopt;
    const std::string message = mServerMessage;
    const bool oneTime = FindIgnoringCase(message, "otp-") != std::string::npos ||
                         FindIgnoringCase(message, "s/key") != std::string::npos;
    // Compares these two spellings only and looks up no address. Such a connection does not leave
    // the machine, so the password warnings do not apply.
    const bool loopback = std::strcmp(host, "127.0.0.1") == 0 || std::strcmp(host, "localhost") == 0;
    if (std::strcmp(password, kChallengeMarker) == 0 || oneTime || loopback) return std::nullopt;
    if (WarnInsecurePassword.Get()) return DomainError(ftp_errors::kPasswordInTheClear);
    // The first preference warns for servers of both kinds; this one only where a probe showed
    // that the server knows security commands, and a protected login may be possible.
    if (WarnCleartextSecureServer.Get() && mServerKnowsSecurity)
        return DomainError(ftp_errors::kPasswordInTheClearToSecureServer);
    return std::nullopt;
}

// Chooses what "PASS" carries, in this order: the default for an anonymous login without a
// password, the answer to an "otp-" challenge, the answer to an S/Key challenge, and else the
// password as given. The challenge is read from mServerMessage, so this must run before the
// command is sent.
std::string FTP::PasswordToSend(const char* user, const char* password)
{
    if (password[0] == 0 && IsAnonymous(user)) return DefaultAnonymousPassword();
    std::string message = mServerMessage;
    const size_t otp = FindIgnoringCase(message, "otp-");
    if (otp != std::string::npos) {
        // Cuts a bracketed challenge at its end. In "Use [otp-md5 99 ab12] now" otp is 5, the text
        // from the ] on is dropped, and ComputeOTPResponse gets "otp-md5 99 ab12".
        if (otp > 0 && message[otp - 1] == '[') {
            const size_t close = message.find(']', otp);
            if (close != std::string::npos) message.resize(close);
        }
        tprintf("Generated a one-time password response\n");
        return ComputeOTPResponse(std::string_view(message).substr(otp), password);
    }
    if (FindIgnoringCase(message, "s/key") != std::string::npos) {
        // An S/Key challenge, unlike the "otp-" form, is not read for the name of its hash, so the
        // preference decides.
        const bool md5 = SkeyMD5.Get();
        tprintf("Generated an S/Key response (%s)\n", md5 ? "MD5" : "MD4");
        return ComputeOneTimePasswordResponse(message, password, md5);
    }
    // A GSSAPI or Kerberos login sends the user's own password, empty or not.
    return password;
}

FTP::Step FTP::login_send_password(const char* user, char* password)
{
    // Asks the user and parks the login at step 23. That step fills the same buffer and comes back
    // here, where the text is then sent like a typed password.
    if (std::strcmp(password, kChallengeMarker) == 0) {
        notify_attention(nullptr);
        ask_challenge_response(mServerMessage);
        CancelWake();
        mOpenStep = 23;
        return kDomainErrorInProgress;
    }
    std::string text = PasswordToSend(user, password);
    // Matches the "USER" text of login_plain_user for this type: after "bob@fw@files" the proxy
    // expects the user's password, an @ and the proxy's password.
    if (mProxyInUse && mProxyType == proxyType_UserRemoteIDAtFireIDAtRemoteHost) text += "@" + ProxyPassword.Get();
    const DomainError sent = send_cmd_converted("PASS ", &text);
    std::fill(text.begin(), text.end(), '\0');
    if (sent) return Fail(sent);
    mOpenStep = 18;
    return std::nullopt;
}

FTP::Step FTP::login_wait_for_answer(char* password)
{
    const ChallengeAnswer answer = CurrentChallengeAnswer();
    if (!answer.answered) {
        CancelWake();
        return kDomainErrorInProgress;
    }
    // A cancelled answer leaves the step here; ftp_reset clears it.
    if (answer.error) return answer.error;
    // The buffer given to ftp_open must hold at least 100 bytes; a longer answer is cut to fit.
    // Step 22 then finds the answer where the marker was.
    strlcpyUTF8(password, answer.text.c_str(), 100);
    mOpenStep = 22;
    return std::nullopt;
}

FTP::Step FTP::login_password_reply(const char* user, const char* password)
{
    if (const DomainError read = AwaitReply()) return Fail(read);
    if (Positive(mReplyCode)) {
        // Allows one resend of "USER" again in a later login on this object.
        mUserResent = false;
        if (mAuthCode != authCode_TLS) return LoggedIn();
        mOpenStep = 30;
        return std::nullopt;
    }
    switch (mReplyCode) {
    case 332:
        // 332 asks for an account. One is at hand only for this proxy type, and step 10 sends the
        // proxy password as "ACCT".
        if (!mProxyInUse || mProxyType != proxyType_UserRemoteIDAtRemoteHostFireID)
            return Fail(ftp_errors::kAccountNeeded);
        mOpenStep = 10;
        return std::nullopt;
    case 421: return RetryOrFail(ftp_errors::kServiceClosing);
    case 530:
        // After GSSAPI or Kerberos a refused password is followed by one more "USER". mUserResent
        // limits this to a single time; without it, a server that keeps answering 530 would send
        // the login round steps 16 to 18 for ever.
        if ((mAuthCode == authCode_GSSAPI || mAuthCode == authCode_KerberosV4) && !mUserResent) {
            const std::string text = UserOrAnonymous(user);
            if (const DomainError sent = send_cmd_converted("USER ", &text)) return Fail(sent);
            mUserResent = true;
            mOpenStep = 16;
            // Ends the call with an error although the login is not over: step 16 is already set,
            // so the next ftp_open reads the reply to the new "USER".
            return DomainError(ftp_errors::kUserResent);
        }
        // A wrong password for a named account stays wrong, so it fails at once. An anonymous
        // refusal can come from a server that is full, and may be retried.
        if (user && user[0] != 0 && std::strcmp(user, "anonymous") != 0) return Fail(ftp_errors::kPasswordRefused);
        return RetryOrFail(ftp_errors::kPasswordRefused);
    default:
        // A named user who sent an empty password is told that one is needed; in the other cases
        // the unexpected code may be retried.
        if (password[0] != 0 || IsAnonymous(user)) return RetryOrFail(ftp_errors::kUnexpectedReply);
        return Fail(ftp_errors::kPasswordNeeded);
    }
}

FTP::Step FTP::login_tls_reply()
{
    if (const DomainError read = AwaitReply()) return Fail(read);
    // A refused "AUTH TLS" never goes on in the clear.
    if (!Positive(mReplyCode)) return RetryOrFail(ftp_errors::kAUTHTLSRefused);
    mSecurityExchangeDone = true;
    mControlProtection = 2;
    mOpenStep = 28;
    return std::nullopt;
}

FTP::Step FTP::login_tls_start()
{
    // Comes after the reply to "AUTH TLS" has been read and before another command is sent, since
    // what follows on the connection belongs to the handshake. Step 29 waits for its end.
    if (const DomainError result = mControl->EnableSSL()) return Fail(result);
    mOpenStep = 29;
    return std::nullopt;
}

FTP::Step FTP::login_tls_handshake()
{
    // A failed handshake can show as a closed connection. Its own error, when there is one, says
    // more than kConnectionLost and is preferred.
    if (mControl->Disconnected()) {
        const DomainError result = mControl->Result();
        return Fail(result ? result : ftp_errors::kConnectionLost);
    }
    // Being able to write is the sign that the handshake is over; until then "USER" must not be
    // sent.
    if (!mControl->CanWrite()) return kDomainErrorInProgress;
    if (const DomainError result = mControl->Result()) return Fail(result);
    mOpenStep = 15;
    return std::nullopt;
}

FTP::Step FTP::login_pbsz()
{
    // Called again on each ftp_open until it is no longer in progress. The buffer size has to be
    // settled before login_prot sets the level.
    const DomainError result = ftp_pbsz(0);
    if (result.IsInProgress()) return result;
    if (result) return Fail(result);
    mOpenStep = 31;
    return std::nullopt;
}

FTP::Step FTP::login_prot()
{
    const DomainError result = ftp_prot(mProtectData, mProtectData);
    if (result.IsInProgress()) return result;
    // Given a separate error at login, so the caller can tell it from a refusal at another time.
    if (result == ftp_errors::kPROTRefused) return Fail(ftp_errors::kPROTRefusedAtLogin);
    if (result) return Fail(result);
    return LoggedIn();
}
