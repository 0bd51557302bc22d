// The routes and streams of an FTP connection, connecting the control
// connection, reconnect attempts, the failure text, and the protection
// buffer and level.
#include "protocol/ftp/ftp.h"

#include "core/localized_string.h"
#include "core/transcript.h"
#include "model/protocol.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/listing_parser.h"
#include "protocol/ftp/routes.h"
#include "system/date_text.h"
#include "system/firewall_state.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"
#include "transport/socks_settings.h"
#include "transport/stream_cf_socks.h"
#include "transport/stream_cf_socks5.h"

#include <boost/format.hpp>

#include <cstdlib>
#include <cstring>

namespace {

// On this port an authCode_TLS connection starts TLS at once, with no "AUTH" command first; on
// other ports it starts in the clear.
constexpr uint16_t kImplicitTLSPort = 990;
// Stands in for the port of a proxy whose setting names none; the port of the FTP server itself
// comes from the caller.
constexpr uint16_t kDefaultFTPPort = 21;
constexpr long kControlBufferSize = 4096;

bool InProgress(DomainError result)
{
    return result.IsInProgress();
}

}  // namespace

// Makes one unconnected stream for the chosen route; a SOCKS version other than 5 gets
// CStreamCFSOCKS. The stream is handed this object as the context of its wake callbacks, so it
// must not outlive the FTP object. The caller gets what Init returns, not the pointer allocated
// here.
CStream* FTP::NewStream(bool viaSOCKS, uint16_t socksVersion)
{
    CStreamCF* stream = nullptr;
    if (viaSOCKS && socksVersion == transport::kSOCKSVersion5) {
        stream = new CStreamCFSOCKS5;
    } else if (viaSOCKS) {
        stream = new CStreamCFSOCKS;
    } else {
        stream = new CStreamCF;
    }
    return stream->Init(StreamWakeCallback, StreamCancelWakeCallback, this);
}

// Chooses the route and builds the streams, and has to finish before open_connect, which fails
// without mControl. Steps 0 to 2 look up the host's canonical name when something needs it; step 3
// decides on proxy and SOCKS and makes the streams. A failed lookup is only logged: the name given
// by the caller then stays in mCanonicalHostName and step 3 goes ahead.
DomainError FTP::ftp_prepare(const char* host, uint8_t authCode, uint32_t /*windowID*/,
                             TextWindowRef* serverMessagesWindow)
{
    for (;;) {
        switch (mPrepareStep) {
        case 0: {
            mServerMessagesWindow = serverMessagesWindow;
            strlcpyUTF8(mCanonicalHostName, host, sizeof mCanonicalHostName);
            // An empty exception list can match no host, so the canonical name is looked up for a
            // proxy or gateway only when the list has entries. The two Kerberos kinds of login ask
            // for it in any case.
            const bool listed = !DontProxyList.Get().empty();
            const bool lookup = (UseProxyServer.Get() && listed) || (UseSocksGateway.Get() && listed) ||
                                authCode == authCode_GSSAPI || authCode == authCode_KerberosV4;
            // Set before the lookup is tried, so that both skipping it and failing to start it
            // lead to step 3; only a started lookup changes this to 1.
            mPrepareStep = 3;
            if (!lookup) break;
            DeleteStreams();
            // A direct stream that serves the lookup alone. Step 3 deletes it and builds the
            // control stream again for the route chosen there.
            mControl = std::make_unique<CLineStream>(NewStream(false, 0));
            const DomainError result = mControl->Transport()->ResolveStart(host);
            if (result) {
                tprintf("Error %d,%d starting to resolve %s\n", result.GetDomain(), result.GetCode(), host);
            } else {
                mPrepareStep = 1;
            }
            break;
        }
        case 1: {
            uint32_t address = 0;
            const DomainError result = mControl->Transport()->ResolveResult(&address);
            if (InProgress(result)) return result;
            mPrepareStep = 3;
            if (result) {
                tprintf("Error %d,%d resolving %s\n", result.GetDomain(), result.GetCode(), host);
            } else if (!mControl->Transport()->CanonicalNameStart(static_cast<int32_t>(address))) {
                // A result that tests false means the reverse lookup has started; an error here
                // leaves the step at 3 and is not reported.
                mPrepareStep = 2;
            }
            break;
        }
        case 2: {
            std::string name;
            const DomainError result = mControl->Transport()->CanonicalNameResult(&name);
            if (InProgress(result)) return result;
            if (result) {
                tprintf("Error %d,%d on reverse name lookup\n", result.GetDomain(), result.GetCode());
            } else {
                strlcpyUTF8(mCanonicalHostName, name.c_str(), sizeof mCanonicalHostName);
            }
            mPrepareStep = 3;
            break;
        }
        case 3: {
            DeleteStreams();
            // Back to 0 before the checks below, so that a call after kProxySettingsIncomplete
            // starts from the beginning.
            mPrepareStep = 0;
            mProxyType = ProxyType.Get();
            mProxyInUse = false;
            // A proxy type outside 1 to 8 means no proxy, even with UseProxyServer on.
            if (UseProxyServer.Get() && mProxyType >= 1 && mProxyType <= 8) {
                mProxyInUse = !IsHostInDontProxyList(host, mCanonicalHostName);
                // Leaves before the new streams are made, so no connection can be opened on
                // half-filled settings.
                if (mProxyInUse && ProxySettingsIncomplete(mProxyType)) return ftp_errors::kProxySettingsIncomplete;
            }
            // Decided apart from the proxy, so both can apply; the connection to the proxy then
            // runs through the gateway. The exception list is checked against the FTP host, not
            // against the proxy.
            mViaSOCKS = UseSocksGateway.Get() && !SocksGateway.Get().empty() &&
                        !IsHostInDontProxyList(host, mCanonicalHostName);
            const uint16_t version = SocksVersion.Get();
            // The control, listing and file streams share one route, so the data connections reach
            // the server the same way as the commands.
            mControl = std::make_unique<CLineStream>(NewStream(mViaSOCKS, version));
            mListing = std::make_unique<CLineStream>(NewStream(mViaSOCKS, version));
            mFileData = NewStream(mViaSOCKS, version);
            return {};
        }
        default:
            mPrepareStep = 0;
            return ftp_errors::kBadStep;
        }
    }
}

// Starts the control connection and moves mOpenStep on to the wait for it. An empty Step means
// there is no final result yet and the open continues at the new mOpenStep; Fail is used for
// errors. mHostName keeps the requested host even when the connection goes to a proxy.
FTP::Step FTP::open_connect(const char* host, uint16_t port)
{
    if (mAuthCode == authCode_KerberosV4) return Fail(ftp_errors::kKerberosV4Unavailable);
    // A GSSAPI login needs the computer's time zone, which a Linux system
    // always has; its mechanism is refused later, at "AUTH".
    if (!mControl) return Fail(ftp_errors::kConnectionLost);
    strlcpyUTF8(mHostName, host, sizeof mHostName);

    std::string connectHost = host;
    uint16_t connectPort = port;
    // A transparent proxy is not addressed itself: the connection goes to the requested host and
    // port, though mProxyInUse stays true.
    if (mProxyInUse && mProxyType != proxyType_Transparent) {
        const ProxySpec proxy(IProtocol::FTP, ProxyServer.Get());
        connectHost = proxy.Host();
        connectPort = proxy.Port() != 0 ? proxy.Port() : kDefaultFTPPort;
    }
    // Holds the port really connected to. With a proxy on port 21 in front of a server on port 990
    // this is 21, and implicit TLS is not used.
    mControlPort = connectPort;
    const bool implicitTLS = mAuthCode == authCode_TLS && mControlPort == kImplicitTLSPort;
    mControlProtection = implicitTLS ? 2 : 0;
    mSecurityExchangeDone = false;

    if (mProxyInUse) {
        tprintf("Using %s proxy server host:%s, port:%d, userid:%s\n", ProxyTypeName(mProxyType),
                connectHost.c_str(), connectPort, ProxyUsername.Get().c_str());
    } else if (mViaSOCKS) {
        const transport::SOCKSGateway gateway = transport::GetSOCKSGateway();
        tprintf("Using %s gateway host: %s, port: %u\n", SOCKSVersionName(gateway.version), gateway.host.c_str(),
                gateway.port);
    }
    tprintf("Connecting to %s port %u %s(%s) (%s)\n", connectHost.c_str(), connectPort,
            implicitTLS ? "with TLS/SSL " : "", GetFirewallStateDescription(), currentTimeISO8601C());

    // Has to come before Connect, which may begin the TLS handshake that the certificate is needed
    // for.
    mControl->SetPinnedCertificate(PinnedCertificate());
    const DomainError result = mControl->Connect(connectHost.c_str(), connectPort, 0, true, kControlBufferSize,
                                                 implicitTLS, mValidateCertificates, mHostName, false, false);
    if (result) return Fail(result);
    ClearConnectionState();
    mOpenStep = 4;
    return std::nullopt;
}

// Forgets what was learned from the previous server, since a reconnect may reach a different one.
// It runs after Connect has been started and before the greeting is read, so the count of one owed
// reply matches what the new server sends first.
void FTP::ClearConnectionState()
{
    mMultiLineState = 0;
    mRepliesOutstanding = 1;  // the greeting
    mPassiveReplyToDrop = false;
    mRepliesBeforeDropped = 0;
    mStorePassiveAheadFor.clear();
    mTransferTypeUnknown = true;
    mMacBinaryAvailable = false;
    mServerType = serverType_Unknown;
    mServerTypeTentative = false;
    // The commands fall back to their X forms when a server does not know the plain ones; a new
    // connection tries the plain forms again.
    mUseXPWD = mUseXCWD = mUseXCUP = false;
    mMacBinaryStateUnknown = false;
    mLongListingsUsable = false;
    if (mListingParser) mListingParser->Reset();
    mServerKnowsSecurity = false;
    // Each control connection learns its own data-connection modes.
    mDataLogic = DataConnectionLogic();
    mSetupStep = mPasvStep = mEpsvStep = mPortStep = 0;
}

// Polled until the control connection is up or gone. Disconnected is tested first, so that a
// failed attempt goes to the retry instead of being waited on.
FTP::Step FTP::open_wait_connected()
{
    if (mControl->Disconnected()) {
        // When no retry is left, ftp_schedule_retry returns before it releases the stream, so the
        // stream's error can still be read below.
        if (ftp_schedule_retry()) return kDomainErrorInProgress;
        const DomainError result = mControl->Result();
        return Fail(result ? result : ftp_errors::kConnectionDropped);
    }
    if (!mControl->Connected()) return kDomainErrorInProgress;
    const uint32_t peer = mControl->RemoteAddr();
    tprintf("Connected to %u.%u.%u.%u port %u (%s)\n", peer >> 24, (peer >> 16) & 0xFF, (peer >> 8) & 0xFF,
            peer & 0xFF, mControl->RemotePort(), currentTimeISO8601C());
    mAnswerAwaitedSince = platform::TickCount();  // the greeting
    // Set first as the normal way on; step 32, the wait for the reverse lookup, replaces it only
    // when that lookup has started. A lookup that cannot start does not stop the login.
    mOpenStep = 5;
    if (mAuthCode == authCode_GSSAPI || mAuthCode == authCode_KerberosV4) {
        const DomainError result = mControl->Transport()->CanonicalNameStart(static_cast<int32_t>(peer));
        if (result) {
            tprintf("Error %d,%d initiating reverse name lookup\n", result.GetDomain(), result.GetCode());
        } else {
            mOpenStep = 32;
        }
    }
    return std::nullopt;
}

// Waits for the lookup begun in open_wait_connected. On failure the name found by ftp_prepare
// stays in use.
FTP::Step FTP::open_reverse_lookup()
{
    std::string name;
    const DomainError result = mControl->Transport()->CanonicalNameResult(&name);
    if (InProgress(result)) return result;
    if (result) {
        tprintf("Error %d,%d on reverse name lookup\n", result.GetDomain(), result.GetCode());
    } else {
        strlcpyUTF8(mCanonicalHostName, name.c_str(), sizeof mCanonicalHostName);
    }
    mOpenStep = 5;
    return std::nullopt;
}

FTP::Step FTP::open_wait_to_reconnect()
{
    // The signed difference stays right when the tick counter wraps between scheduling and
    // retrying. Step 0 then runs the whole open again.
    if (static_cast<int32_t>(platform::TickCount() - mRetryTick) >= 0) {
        mOpenStep = 0;
        return std::nullopt;
    }
    // A call can come before the time is up, for example from another wake, so the wake is set
    // anew for the same moment.
    CancelWake();
    WakeAt(mRetryTick);
    return kDomainErrorInProgress;
}

// Returns true when another attempt is scheduled; open_wait_to_reconnect then waits for
// mRetryTick. With mRetriesLeft at 2, two more failures are followed by a new attempt and the
// third returns false, with the stream and mOpenStep untouched.
bool FTP::ftp_schedule_retry()
{
    if (mRetriesLeft <= 0) return false;
    if (mControl) mControl->Release();
    mRetryTick = platform::TickCount() + static_cast<uint32_t>(RetryDelay.Get() * platform::kTicksPerSecond);
    CancelWake();
    WakeAt(mRetryTick);
    --mRetriesLeft;
    mOpenStep = 26;
    return true;
}

// Names the route that was tried: a proxy that was connected to comes before a SOCKS gateway, and
// a transparent proxy is not mentioned. Translations may reorder %1%, %2% and %3% but must keep
// them, because boost::format throws by default when the number of arguments does not fit.
std::string FTP::ftp_open_failure_text(const char* host)
{
    const char* const kindComment = "FTP connection type for FTP open failure description message";
    std::string kind;
    switch (mAuthCode) {
    case authCode_GSSAPI: kind = LocalizedString("An FTP with GSSAPI connection", kindComment); break;
    case authCode_KerberosV4: kind = LocalizedString("An FTP with KClient connection", kindComment); break;
    case authCode_TLS: kind = LocalizedString("An FTP with TLS/SSL connection", kindComment); break;
    default: kind = LocalizedString("An FTP connection", kindComment); break;
    }
    if (mProxyInUse && mProxyType != proxyType_Transparent) {
        return (boost::format(LocalizedString("%1% to \"%2%\" (by way of proxy server \"%3%\") could not be opened",
                                              "FTP open failure description; %1% = connection type; %2% = "
                                              "hostname; %3% = proxy host")) %
                kind % host % ProxyServer.Get())
            .str();
    }
    if (mViaSOCKS) {
        return (boost::format(LocalizedString("%1% to \"%2%\" (by way of SOCKS gateway \"%3%\") could not be opened",
                                              "FTP open failure description; %1% = connection type; %2% = "
                                              "hostname; %3% = socks host")) %
                kind % host % SocksGateway.Get())
            .str();
    }
    return (boost::format(LocalizedString("%1% to \"%2%\" could not be opened",
                                          "FTP open failure description; %1% = connection type; %2% = hostname")) %
            kind % host)
        .str();
}

// Sends the size in step 0 and falls through to read the reply; while that is incomplete the step
// stays 1 and the next call goes straight to reading. The size is compared again after the reply,
// so repeated calls must pass the same one.
DomainError FTP::ftp_pbsz(uint32_t size)
{
    switch (mPbszStep) {
    case 0: {
        mRequestedBufferSize = size;
        char command[32];
        std::snprintf(command, sizeof command, "PBSZ %lu", static_cast<unsigned long>(size));
        const DomainError sent = send_cmd_verbatim(command, nullptr);
        if (sent) return sent;
        mPbszStep = 1;
        [[fallthrough]];
    }
    case 1: {
        const DomainError read = get_reply();
        if (read == kLineNotComplete) return kDomainErrorInProgress;
        mPbszStep = 0;
        if (read) return read;
        if (mReplyCode / 100 == 2) {
            // The server may answer with a smaller size but cannot raise it. Asked for 1000,
            // "PBSZ=500" gives 500 and "PBSZ=2000" is cut back to 1000; without "PBSZ=" the size
            // asked for stands.
            if (std::strncmp(mServerMessage, "PBSZ=", 5) == 0) {
                mRequestedBufferSize = static_cast<uint32_t>(std::strtoul(mServerMessage + 5, nullptr, 10));
                if (mRequestedBufferSize > size) mRequestedBufferSize = size;
            }
            if (mAuthCode == authCode_TLS) mNegotiatedBufferSize = mRequestedBufferSize;
            return {};
        }
        switch (mReplyCode) {
        case 421: return ftp_errors::kServiceClosing;
        // A server that does not know the command cannot protect the data, so the wish for
        // protection is dropped along with the error.
        case 500: mProtectData = false; return ftp_errors::kPBSZNotUnderstood;
        case 533: return ftp_errors::kProtectionPolicyRefused;
        default: return ftp_errors::kUnexpectedReply;
        }
    }
    default:
        mPbszStep = 0;
        return ftp_errors::kBadStep;
    }
}

// Works in two steps like ftp_pbsz. RFC 2228 wants "PBSZ" accepted first; a server that answers
// 503 for lack of it ends in the default case as kUnexpectedReply.
DomainError FTP::ftp_prot(bool confidentiality, bool integrity)
{
    switch (mProtStep) {
    case 0: {
        // Both flags give P (private), confidentiality alone E, integrity alone S, neither C
        // (clear).
        mRequestedProtection = confidentiality && integrity ? 'P' : confidentiality ? 'E' : integrity ? 'S' : 'C';
        const char command[] = {'P', 'R', 'O', 'T', ' ', mRequestedProtection, 0};
        const DomainError sent = send_cmd_verbatim(command, nullptr);
        if (sent) return sent;
        mProtStep = 1;
        [[fallthrough]];
    }
    case 1: {
        const DomainError read = get_reply();
        if (read == kLineNotComplete) return kDomainErrorInProgress;
        mProtStep = 0;
        if (read) return read;
        if (mReplyCode / 100 == 2) {
            // Changed only once the server has agreed, so after a refusal mDataProtection still
            // tells the level in force.
            mDataProtection = mRequestedProtection;
            return {};
        }
        switch (mReplyCode) {
        case 421: return ftp_errors::kServiceClosing;
        case 431: return ftp_errors::kSecurityResourceMissing;
        case 500:
        case 501:
        case 502:
        case 504:
        case 530:
        case 533:
        case 534:
        case 536: return ftp_errors::kPROTRefused;
        default: return ftp_errors::kUnexpectedReply;
        }
    }
    default:
        mProtStep = 0;
        return ftp_errors::kBadStep;
    }
}
