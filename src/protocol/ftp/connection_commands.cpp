// The commands about the connection as a whole: identifying the server and
// its working folder, changing folders, keep-alive, raw commands and raw
// logins, "ACCT", "QUIT", dropping the connection state, and the reports.
#include "protocol/ftp/ftp.h"

#include "core/localized_string.h"
#include "core/transcript.h"
#include "prefs/preferences_table.h"
#include "prefs/preferred_encoding_choice.h"
#include "protocol/ascii_server_text.h"
#include "protocol/login_prompts.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"
#include "transport/stream_cf.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace {

// Covers the 2xx codes only. The callers that also accept an intermediate reply such as 331 test
// for it themselves.
bool Positive(int code)
{
    return code >= 200 && code <= 299;
}

// Compares case and all, so "unix" does not match a rule for "UNIX".
bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

// The reply of a command; {2, 1} while it is incomplete.
DomainError Await(DomainError read)
{
    return read == kLineNotComplete ? kDomainErrorInProgress : read;
}

// How a "SYST" reply names the server: the first rule that matches wins.
struct SystemRule {
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    bool (*matches)(const char* reply);
    int32_t serverType;
    // With unchanged, mLongListingsUsable keeps its value, which is false on a fresh connection;
    // yes and no overwrite it.
    enum { unchanged, yes, no } longListings;
    // True sets mMacBinaryStateUnknown; false leaves the flag alone and does not clear it.
    bool macBinaryStateUnknown;
};

// The identification of one Mac OS server product.
constexpr const char* kMacOSProductIdentification = "MAC OS Web Sharing F";

// Order matters, because several replies fit more than one rule. "UNIX WebSTAR FTP" also contains
// "UNIX", so the general UNIX rule has to stay last and a new, more specific rule belongs above
// it.
const SystemRule kSystemRules[] = {
    {[](const char* r) { return BeginsWith(r, "OS/400"); }, serverType_OS400, SystemRule::no, false},
    {[](const char* r) { return BeginsWith(r, "UNIX AppleShare IP"); }, serverType_AppleShareIP, SystemRule::yes, false},
    {[](const char* r) { return BeginsWith(r, "UNIX Type: L8 MAC-OS MachTen"); }, serverType_MachTen, SystemRule::yes, false},
    {[](const char* r) { return BeginsWith(r, "UNIX Type: Chyron: pSOS"); }, serverType_pSOS, SystemRule::yes, false},
    {[](const char* r) { return BeginsWith(r, "VMS"); }, serverType_VMS, SystemRule::yes, false},
    {[](const char* r) { return BeginsWith(r, "V M S") && Contains(r, "UNIX emulation"); }, serverType_VMS, SystemRule::yes, false},
    {[](const char* r) { return Contains(r, "VM/CMS") || BeginsWith(r, "VM ") || BeginsWith(r, "VM/ESA"); }, serverType_VMCMS, SystemRule::yes, false},
    {[](const char* r) { return BeginsWith(r, "MVS "); }, serverType_MVS, SystemRule::unchanged, false},
    {[](const char* r) { return BeginsWith(r, "DCTS"); }, serverType_DCTS, SystemRule::unchanged, false},
    {[](const char* r) { return Contains(r, "MAC-OS TCP/Connect II"); }, serverType_TCPConnectII, SystemRule::unchanged, true},
    {[](const char* r) { return BeginsWith(r, kMacOSProductIdentification); }, serverType_MacOSProduct, SystemRule::yes, true},
    {[](const char* r) { return BeginsWith(r, "UNIX WebSTAR FTP"); }, serverType_WebSTAR, SystemRule::yes, true},
    {[](const char* r) { return BeginsWith(r, "MACOS"); }, serverType_MACOS, SystemRule::yes, true},
    {[](const char* r) { return Contains(r, "WFTPD"); }, serverType_WFTPD, SystemRule::yes, false},
    {[](const char* r) { return BeginsWith(r, "Windows_NT"); }, serverType_WindowsNT, SystemRule::yes, false},
    {[](const char* r) { return BeginsWith(r, "Windows_CE"); }, serverType_WindowsCE, SystemRule::yes, false},
    {[](const char* r) { return BeginsWith(r, "NETWARE"); }, serverType_NetWare, SystemRule::yes, false},
    {[](const char* r) { return Contains(r, "UNIX"); }, serverType_UNIX, SystemRule::yes, false},
};

}  // namespace

// Applies the first matching rule and stops. When none matches, the type is marked tentative,
// which lets ftp_syst guess it from the shape of the working folder.
void FTP::IdentifyServer(const char* systReply)
{
    mUnixPathsOff = false;
    for (const SystemRule& rule : kSystemRules) {
        if (!rule.matches(systReply)) continue;
        mServerType = rule.serverType;
        if (rule.longListings != SystemRule::unchanged) mLongListingsUsable = rule.longListings == SystemRule::yes;
        if (rule.macBinaryStateUnknown) mMacBinaryStateUnknown = true;
        return;
    }
    mServerTypeTentative = true;
}

// Runs four exchanges in order: "FEAT" through AskForUTF8, "SYST", the working folder through
// ftp_pwd, and the MacBinary setting through ftp_set_macb. The folder is written only after
// ftp_pwd has succeeded, so a caller should not rely on it after an error, nor after the success
// that is returned when the server has no usable working-folder command.
DomainError FTP::ftp_syst(char* folder, size_t size)
{
    for (;;) {
        switch (mSystStep) {
        case 0: {
            // Comes first so that the encoding of names is settled before ftp_pwd reads a path.
            // mSystStep stays 0 during the wait, and the next call returns into AskForUTF8, which
            // keeps its own step.
            const DomainError asked = AskForUTF8();
            if (asked.IsInProgress()) return asked;
            if (asked) return asked;
            mServerType = serverType_Unknown;
            // Stays true unless "SYST" gets one of the accepted codes and a rule matches, so a
            // server that refuses the command is also judged by its folder.
            mServerTypeTentative = true;
            if (const DomainError sent = send_cmd_verbatim("SYST", nullptr)) return sent;
            mSystStep = 1;
            break;
        }
        case 1: {
            const DomainError read = Await(get_reply());
            if (read.IsInProgress()) return read;
            if (read) {
                mSystStep = 0;
                return read;
            }
            if (mReplyCode == 200 || mReplyCode == 215 || mReplyCode == 225) {
                mServerTypeTentative = false;
                IdentifyServer(mServerMessage);
            }
            mSystStep = 2;
            break;
        }
        case 2: {
            // Reads into a member and not into the caller's buffer, which is filled in one go
            // below.
            const DomainError result = ftp_pwd(mSystFolder, sizeof mSystFolder);
            if (result.IsInProgress()) return result;
            if (result) {
                mSystStep = 0;
                // Without a usable working-folder command the server is
                // still identified.
                return result == ftp_errors::kUnexpectedReply ? DomainError() : result;
            }
            strlcpyUTF8(folder, mSystFolder, size);
            const size_t length = std::strlen(mSystFolder);
            if (mServerType == serverType_TCPConnectII) {
                // This kind of server is told apart by its paths: a folder that starts with a
                // slash makes it serverType_MacintoshResident.
                if (mSystFolder[0] == '/') mServerType = serverType_MacintoshResident;
                mServerTypeTentative = false;
                mMacBinaryStateUnknown = true;
            } else if (mServerTypeTentative && mSystFolder[0] == '/') {
                // Only a guess from the leading slash, so mServerTypeTentative stays true.
                mServerType = serverType_NetWare;
                mLongListingsUsable = true;
            } else if (mServerTypeTentative && length > 0 && mSystFolder[length - 1] == ']') {
                // A folder such as "DISK:[DIR]" ends in a bracket, the form of VMS paths. This too
                // stays tentative.
                mServerType = serverType_VMS;
            }
            const bool macServer = mServerType == serverType_MACOS || mServerType == serverType_MacintoshResident ||
                                   mServerType == serverType_TCPConnectII || mServerType == serverType_MacOSProduct ||
                                   mServerType == serverType_AppleShareIP || mServerType == serverType_WebSTAR;
            // The preference keeps the command from servers not known to be Macintosh ones; those
            // in the list above are asked regardless.
            if (NoMacb.Get() && !macServer) {
                mSystStep = 0;
                return {};
            }
            mSystStep = 3;
            break;
        }
        case 3: {
            const DomainError result = ftp_set_macb(true);
            if (result.IsInProgress()) return result;
            // A failure here means that MacBinary is not available and is not passed on, so the
            // identification still succeeds.
            mMacBinaryAvailable = !result;
            mSystStep = 0;
            return {};
        }
        default:
            mSystStep = 0;
            return ftp_errors::kBadStep;
        }
    }
}

// The quoted path of a one-line reply read from its own bytes, so that each
// folder name in it is sent back as the server gave it; nothing when the
// reply's text serves as it is.
std::optional<std::string> FTP::PathInReply()
{
    const std::string& raw = mRawReplyLine;
    // Leaves out the replies that need no second reading: too short to hold a path, without a
    // blank after the three-digit code, or pure ASCII, where bytes and text are the same.
    if (raw.size() < 5 || raw[3] != ' ' || Utilities::IsASCII(raw.data(), raw.size())) return std::nullopt;
    // The search below looks for the quote as a byte, which is reliable only in an encoding where
    // ASCII bytes stand for themselves.
    if (!mNames.NamesInUTF8() && !AsciiMapsToItself(mNames.Encoding().value())) return std::nullopt;
    // Starts after the code and its blank, and takes the last quote as the end, so quotes inside
    // the path stay part of it. With quotes at 4 and 7 the path is the two bytes at 5 and 6.
    const size_t open = raw.find('"', 4);
    const size_t close = raw.rfind('"');
    if (open == std::string::npos || close == open) return std::nullopt;
    try {
        return mNames.PathFromServer(std::string_view(raw).substr(open + 1, close - open - 1), true);
    } catch (...) {
        // A path that cannot be read this way is no error: ftp_pwd then keeps the one it took from
        // the converted reply.
        return std::nullopt;
    }
}

// RFC 2640: a server that lists "UTF8" among its features takes and gives
// names in UTF-8.
DomainError FTP::AskForUTF8()
{
    // Settles how names are read before any path is exchanged. Step 0 sends "FEAT" and falls
    // through to the reply; a refusal counts as a server without UTF-8 and not as a failure.
    switch (mFeatStep) {
    case 0:
        // An encoding that was chosen beforehand wins over what the server offers, so the server
        // is not asked at all.
        if (PreferredEncodingChosen()) {
            mNames.SetServerUsesUTF8(false);
            return {};
        }
        if (const DomainError sent = send_cmd_verbatim("FEAT", nullptr)) return sent;
        mFeatStep = 1;
        [[fallthrough]];
    case 1: {
        const DomainError read = Await(get_reply());
        if (read.IsInProgress()) return read;
        mFeatStep = 0;
        if (read) return read;
        bool utf8 = false;
        if (Positive(mReplyCode)) {
            std::string_view rest(mServerMessage);
            // Goes through the reply line by line and ends at the first match or when the text is
            // used up.
            while (!rest.empty() && !utf8) {
                const size_t end = rest.find('\n');
                std::string_view feature = rest.substr(0, end);
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                while (!feature.empty() && std::strchr(" \t\r", feature.front())) feature.remove_prefix(1);
                while (!feature.empty() && std::strchr(" \t\r", feature.back())) feature.remove_suffix(1);
                // The whole trimmed line has to be the feature name, in upper or lower case: "
                // utf8" counts, while "UTF8 ON" does not.
                utf8 = feature.size() == 4 && strncasecmp(feature.data(), "UTF8", 4) == 0;
            }
        }
        mNames.SetServerUsesUTF8(utf8);
        return {};
    }
    default:
        mFeatStep = 0;
        return ftp_errors::kBadStep;
    }
}

// Asks for the working folder and copies it to the caller's buffer, trying "XPWD" when the server
// does not know "PWD". The buffer is not touched while the reply is incomplete, so the caller may
// pass a different one on the next call, as ftp_tickle does.
DomainError FTP::ftp_pwd(char* folder, size_t size)
{
    for (;;) {
        switch (mPwdStep) {
        case 0:
            if (const DomainError sent = send_cmd_verbatim(mUseXPWD ? "XPWD" : "PWD", nullptr)) return sent;
            mPwdStep = 1;
            break;
        case 1: {
            const DomainError read = Await(get_reply());
            if (read.IsInProgress()) return read;
            mPwdStep = 0;
            if (read) return read;
            // Measured on the whole message, which is longer than the path in it. Once this has
            // passed, the copy of the first word below fits with its closing NUL.
            if (std::strlen(mServerMessage) >= size) return kDomainErrorPathTooLong;
            if ((mReplyCode == 500 || mReplyCode == 502) && !mUseXPWD) {
                // Leaves the inner branch with mPwdStep at 0, so the loop sends "XPWD" at once.
                // The flag lasts for the connection and limits this to one retry.
                mUseXPWD = true;
                break;
            }
            if (mReplyCode == 421) return ftp_errors::kServiceClosing;
            if (!Positive(mReplyCode) && mReplyCode != 257) return ftp_errors::kUnexpectedReply;
            if (!extractQuoted(mServerMessage, folder, size)) {
                // Some replies give the path without quotes; the text up to the first blank is
                // taken then, so "/pub is current" gives "/pub".
                const size_t blank = std::strcspn(mServerMessage, " ");
                std::memcpy(folder, mServerMessage, blank);
                folder[blank] = 0;
            } else if (const std::optional<std::string> path = PathInReply()) {
                // The text already taken may have lost the server's own bytes in conversion, so
                // the path read from the raw line replaces it.
                strlcpyUTF8(folder, path->c_str(), size);
            }
            if (mServerType == serverType_TCPConnectII && !mServerTypeTentative && !std::strchr(folder, ':'))
                strlcatUTF8(folder, ":", size);
            return {};
        }
        default:
            mPwdStep = 0;
            return ftp_errors::kBadStep;
        }
    }
}

// Tries "CWD" and, after a 500 or 502, "XCWD" once; the choice is kept for later calls. The path
// is used again to judge a refusal, so it must stay the same until the call has finished.
DomainError FTP::ftp_cwd(const char* path)
{
    for (;;) {
        switch (mCwdStep) {
        case 0: {
            const std::string argument = path;
            if (const DomainError sent = send_cmd_converted(mUseXCWD ? "XCWD " : "CWD ", &argument)) return sent;
            mCwdStep = 1;
            break;
        }
        case 1: {
            const DomainError read = Await(get_reply());
            if (read.IsInProgress()) return read;
            mCwdStep = 0;
            if (read) return read;
            // A 331 counts as success here although it is not a 2xx code.
            if (Positive(mReplyCode) || mReplyCode == 331) return {};
            switch (mReplyCode) {
            case 332: return ftp_errors::kAccountNeeded;
            case 500:
            case 502:
                if (mUseXCWD) return ftp_errors::kUnexpectedReply;
                // The step is already 0, so leaving the switch makes the loop send the command
                // again in its X form.
                mUseXCWD = true;
                break;
            case 501:
            case 550:
            case 553:
                // These codes cover both a missing folder and a forbidden one; the server type and
                // the wording of the message decide which error is given.
                if (IsPermissionDeniedReply(mServerType, mServerMessage, path)) return ftp_errors::kPermissionDenied;
                // The same message gets the same treatment in ftp_xfer: it does not show that the
                // item is missing.
                if (mReplyCode == 553 && findString("Could not create file.", mServerMessage, true, true) >= 0)
                    return ftp_errors::kUnexpectedReply;
                return ftp_errors::kNoSuchItem;
            case 421: return ftp_errors::kServiceClosing;
            default:
                return IsPermissionDeniedReply(mServerType, mServerMessage, path) ? ftp_errors::kPermissionDenied
                                                                                   : ftp_errors::kUnexpectedReply;
            }
            break;
        }
        default:
            mCwdStep = 0;
            return ftp_errors::kBadStep;
        }
    }
}

// Follows ftp_cwd, with "XCUP" as the single fallback, but has no path to name, so the test for a
// permission refusal gets an empty one.
DomainError FTP::ftp_cdup()
{
    for (;;) {
        switch (mCdupStep) {
        case 0:
            if (const DomainError sent = send_cmd_verbatim(mUseXCUP ? "XCUP" : "CDUP", nullptr)) return sent;
            mCdupStep = 1;
            break;
        case 1: {
            const DomainError read = Await(get_reply());
            if (read.IsInProgress()) return read;
            mCdupStep = 0;
            if (read) return read;
            if (Positive(mReplyCode) || mReplyCode == 331) return {};
            switch (mReplyCode) {
            case 332: return ftp_errors::kAccountNeeded;
            case 500:
            case 502:
                if (mUseXCUP) return ftp_errors::kUnexpectedReply;
                mUseXCUP = true;
                break;
            case 501:
            case 550:
                return IsPermissionDeniedReply(mServerType, mServerMessage, "") ? ftp_errors::kPermissionDenied
                                                                                 : ftp_errors::kNoSuchItem;
            case 421: return ftp_errors::kServiceClosing;
            default: return ftp_errors::kUnexpectedReply;
            }
            break;
        }
        default:
            mCdupStep = 0;
            return ftp_errors::kBadStep;
        }
    }
}

// Serves commands whose reply code does not matter: a refusal such as 500 is still a success, and
// only a failure to send or read is reported. The step is passed by reference so that each command
// keeps its own place between calls.
DomainError FTP::SendExpectingAnyReply(int16_t& step, const char* command)
{
    switch (step) {
    case 0:
        if (const DomainError sent = send_cmd_verbatim(command, nullptr)) return sent;
        step = 1;
        [[fallthrough]];
    case 1: {
        const DomainError read = Await(get_reply());
        if (read.IsInProgress()) return read;
        step = 0;
        return read;
    }
    default:
        step = 0;
        return ftp_errors::kBadStep;
    }
}

DomainError FTP::ftp_noop()
{
    return SendExpectingAnyReply(mNoopStep, "NOOP");
}

// Keeps the connection busy with a harmless question and throws the answer away. It shares
// mPwdStep with ftp_pwd, so it must not be called while another ftp_pwd is waiting: it would take
// that call's reply. A local buffer will do, since ftp_pwd writes it only in the call that
// finishes.
DomainError FTP::ftp_tickle()
{
    char scratch[512];
    return ftp_pwd(scratch, sizeof scratch);
}

// The answer is in *lost; the returned result is success in both cases. Without a control stream
// the connection does not count as lost, and a lost one is disconnected on this side too.
DomainError FTP::ftp_connection_lost(bool* lost)
{
    *lost = mControl && mControl->Disconnected();
    if (*lost) mControl->Disconnect();
    return {};
}

bool FTP::ftp_connected()
{
    return mControl && mControl->Connected();
}

// Sends the account that a server asks for with 332, which ftp_cwd, ftp_cdup and ftp_user report
// as kAccountNeeded. Any reply outside 2xx is an error here, including the intermediate ones.
DomainError FTP::ftp_account(const char* account)
{
    switch (mAccountStep) {
    case 0: {
        const std::string argument = account;
        if (const DomainError sent = send_cmd_converted("ACCT ", &argument)) return sent;
        mAccountStep = 1;
        [[fallthrough]];
    }
    case 1: {
        const DomainError read = Await(get_reply());
        if (read.IsInProgress()) return read;
        mAccountStep = 0;
        if (read) return read;
        if (Positive(mReplyCode)) return {};
        if (mReplyCode == 421) return ftp_errors::kServiceClosing;
        if (mReplyCode == 530) return ftp_errors::kPasswordRefused;
        return ftp_errors::kUnexpectedReply;
    }
    default:
        mAccountStep = 0;
        return ftp_errors::kBadStep;
    }
}

// Sends a command as it stands and picks out of it what changes the state kept here. The command
// is read again after the reply, so it must stay valid and unchanged until the call has finished.
// A non-null reply must have room for kServerMessageSize bytes.
DomainError FTP::ftp_cmd(const char* command, char* reply)
{
    switch (mCmdStep) {
    case 0:
        // The raw command may itself change the transfer type, so the type last set can no longer
        // be relied on.
        mTransferTypeUnknown = true;
        if (const DomainError sent = send_cmd_verbatim(command, nullptr)) return sent;
        mCmdStep = 1;
        [[fallthrough]];
    case 1: {
        DomainError read = Await(get_reply());
        if (read.IsInProgress()) return read;
        mCmdStep = 0;
        // Follows a protection level set by hand, so that ftp_data_protected answers rightly
        // afterwards. At least the closing NUL stands at index 5, and a letter other than the four
        // capitals leaves the level alone.
        if (!read && strncasecmp(command, "PROT ", 5) == 0 && mReplyCode == 200) {
            const char level = command[5];
            if (level == 'C' || level == 'S' || level == 'E' || level == 'P') mDataProtection = level;
        }
        if (!read && strncasecmp(command, "PBSZ ", 5) == 0) {
            const uint32_t asked = static_cast<uint32_t>(std::strtoul(command + 5, nullptr, 10));
            if (std::strncmp(mServerMessage, "PBSZ=", 5) == 0) {
                const uint32_t offered = static_cast<uint32_t>(std::strtoul(mServerMessage + 5, nullptr, 10));
                if (offered > asked) {
                    // A larger size than asked for is an error here, whereas ftp_pbsz cuts it
                    // down. Asked for 1000, "PBSZ=2000" fails and "PBSZ=500" is taken over.
                    read = ftp_errors::kUnexpectedReply;
                } else {
                    mRequestedBufferSize = offered;
                }
            } else {
                mRequestedBufferSize = asked;
            }
        }
        if (read) return read;
        // Copied before the code is judged, so the caller gets the server's words for a refused
        // command as well.
        if (reply) strlcpyUTF8(reply, mServerMessage, kServerMessageSize);
        // Intermediate 3xx replies are accepted, since a raw command may be the first of a pair.
        return mReplyCode >= 200 && mReplyCode <= 399 ? DomainError() : ftp_errors::kUnexpectedReply;
    }
    default:
        mCmdStep = 0;
        return ftp_errors::kBadStep;
    }
}

// Step 0 sends "USER", step 1 reads its reply, step 2 sends "PASS" and step 4 reads that reply;
// step 3 waits for the answer to a challenge and leads back to step 2. The password must be a
// writable buffer of at least 100 bytes, because a challenge answer is stored in it.
DomainError FTP::ftp_user(const char* user, char* password)
{
    for (;;) {
        switch (mUserStep) {
        case 0: {
            const std::string argument = user && user[0] ? user : "anonymous";
            if (const DomainError sent = send_cmd_converted("USER ", &argument)) return sent;
            mUserStep = 1;
            break;
        }
        case 1: {
            const DomainError read = Await(get_reply());
            if (read.IsInProgress()) return read;
            if (read) {
                mUserStep = 0;
                return read;
            }
            // Only 331 asks for a password; a 2xx reply means the user is logged in already and
            // "PASS" is not sent.
            if (mReplyCode == 331) {
                mUserStep = 2;
                break;
            }
            mUserStep = 0;
            if (Positive(mReplyCode)) return {};
            if (mReplyCode == 421) return ftp_errors::kServiceClosing;
            if (mReplyCode == 530) return ftp_errors::kRawUserRefused;
            return ftp_errors::kUnexpectedReply;
        }
        case 2: {
            // This text in place of a password asks for the answer to the server's challenge. The
            // 331 message is still in mServerMessage and is shown as the question.
            if (std::strcmp(password, "***CHALLENGE***") == 0) {
                ask_challenge_response(mServerMessage);
                // There is nothing to poll the server for until the answer is in, so no timed wake
                // is left running.
                CancelWake();
                mUserStep = 3;
                return kDomainErrorInProgress;
            }
            std::string text = password;
            const bool anonymous = !user || user[0] == 0 || std::strcmp(user, "anonymous") == 0;
            if (text.empty() && anonymous)
                text = LocalizedString("qovix@", "FTP IProtocol: default anonymous FTP password");
            const DomainError sent = send_cmd_converted("PASS ", &text);
            // Comes before the check of the result, so the local copy is overwritten whether or
            // not sending worked.
            std::fill(text.begin(), text.end(), '\0');
            if (sent) {
                mUserStep = 0;
                return sent;
            }
            mUserStep = 4;
            break;
        }
        case 3: {
            const ChallengeAnswer answer = CurrentChallengeAnswer();
            if (!answer.answered) {
                CancelWake();
                return kDomainErrorInProgress;
            }
            if (answer.error) {
                mUserStep = 0;
                return answer.error;
            }
            // Replaces the marker in the caller's buffer, so that step 2 now sends the answer
            // instead of asking again.
            strlcpyUTF8(password, answer.text.c_str(), 100);
            mUserStep = 2;
            break;
        }
        case 4: {
            const DomainError read = Await(get_reply());
            if (read.IsInProgress()) return read;
            mUserStep = 0;
            if (read) return read;
            if (Positive(mReplyCode)) return {};
            switch (mReplyCode) {
            case 332: return ftp_errors::kAccountNeeded;
            case 421: return ftp_errors::kServiceClosing;
            case 530: return ftp_errors::kPasswordRefused;
            // Looks at the caller's buffer and not at the text sent: an anonymous login with an
            // empty password counts as lacking one here, even though the default was sent.
            default: return password[0] == 0 ? ftp_errors::kPasswordNeeded : ftp_errors::kUnexpectedReply;
            }
        }
        default:
            mUserStep = 0;
            return ftp_errors::kBadStep;
        }
    }
}

// Only says goodbye and reads the reply; the streams stay as they are until ftp_reset releases
// them.
DomainError FTP::ftp_quit()
{
    return SendExpectingAnyReply(mQuitStep, "QUIT");
}

// Releases the streams without deleting them and sets the protection back to that of a new, clear
// connection. Nothing is sent, so it also works when the server is gone.
DomainError FTP::ftp_reset()
{
    if (mControl) mControl->Release();
    if (mListing) mListing->Release();
    if (mFileData) mFileData->Release();
    mControlProtection = 0;
    mDataProtection = 'C';
    mUserResent = false;
    mSecurityProbeDone = false;
    ResetOperationSteps();
    mPassiveReplyToDrop = false;  // no reply comes on a connection let go
    mRepliesBeforeDropped = 0;
    return {};
}

// Answers for secrecy only: level S guards the data against changes but does not encrypt it, so it
// counts as unprotected.
bool FTP::ftp_data_protected()
{
    return mDataProtection == 'E' || mDataProtection == 'P';
}

std::optional<std::vector<std::string>> FTP::ftp_peer_certificate()
{
    // The cast gives null for a missing transport or one of another kind, and both mean there is
    // no certificate to report.
    auto* stream = mControl ? dynamic_cast<CStreamCF*>(mControl->Transport()) : nullptr;
    if (!stream) return std::nullopt;
    std::vector<std::string> chain = stream->GetSSLCertificateChain();
    // An empty chain is turned into nothing, so a caller that gets a list can take its first entry
    // without a check.
    if (chain.empty()) return std::nullopt;
    return chain;
}
