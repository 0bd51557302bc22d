// The data connections: "PASV", "EPSV" and "PORT", choosing the mode,
// opening the listing or file data connection and closing it.
#include "protocol/ftp/ftp.h"

#include "core/assertion.h"
#include "core/transcript.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "system/number_text.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"
#include "transport/stream_cf.h"
#include "transport/stream_cf_gateway.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr uint16_t kImplicitTLSPort = 990;
constexpr uint32_t kTicksPerSecond = 60;
constexpr short kLongestAppliedDelay = 20;
constexpr int kListenAttempts = 100;
constexpr size_t kListenHostNameSize = 99;
constexpr DomainError kAddressInUse = DomainError::FromErrno(EADDRINUSE);
constexpr DomainError kClosedWithoutReason{kErrorDomainMacOS, -1};

bool Positive(int code)
{
    return code >= 200 && code <= 299;
}

// The reply of a command; {2, 1} while it is incomplete.
DomainError Await(DomainError read)
{
    return read == kLineNotComplete ? kDomainErrorInProgress : read;
}

DomainError ClosedResult(CStream* stream)
{
    const DomainError result = stream->Result();
    return result ? result : kClosedWithoutReason;
}

}  // namespace

uint16_t pick_random_port()
{
    const uint16_t minimum = DataPortMin.Get();
    const uint16_t maximum = DataPortMax.Get();
    if ((minimum == 1024 || minimum == 1025) && maximum == 65535) return 0;
    if (minimum > maximum || minimum < 1024 || maximum < 1024) return 0;
    if (minimum == maximum) return minimum;
    const uint16_t port =
        static_cast<uint16_t>(minimum + (static_cast<uint32_t>(random()) & 0xFFFF) % (maximum - minimum + 1u));
    if (port < minimum) AssertionFailed("data_port >= *min_data_port", __func__, __FILE__, __LINE__);
    if (port > maximum) AssertionFailed("data_port <= *max_data_port", __func__, __FILE__, __LINE__);
    return port;
}

DomainError ParsePASVReply(const char* text, uint32_t* address, uint16_t* port)
{
    size_t index = 0;
    uint64_t numbers[6] = {};
    for (uint64_t& number : numbers) number = parseDecimalAt(text, &index).value_or(0);
    *address = static_cast<uint32_t>((numbers[0] << 24) | ((numbers[1] & 0xFF) << 16) | ((numbers[2] & 0xFF) << 8) |
                                     (numbers[3] & 0xFF));
    *port = static_cast<uint16_t>(numbers[4] * 256 + (numbers[5] & 0xFF));
    return {};
}

DomainError ParseEPSVReply(const char* text, uint32_t controlPeer, uint32_t* address, uint16_t* port)
{
    const char* open = std::strchr(text, '(');
    const char* at = open ? open + 1 : text;
    const char delimiter = *at;
    if (delimiter == 0) return ftp_errors::kUnexpectedReply;
    ++at;
    // The network protocol: empty, or 1 for IPv4.
    if (*at == delimiter) {
        ++at;
    } else {
        size_t index = 0;
        if (parseDecimalAt(at, &index).value_or(0) != 1) return ftp_errors::kUnexpectedReply;
        at += index;
        if (*at != delimiter) return ftp_errors::kUnexpectedReply;
        ++at;
    }
    // The address: empty for the control connection's peer.
    if (*at == delimiter) {
        *address = controlPeer;
        ++at;
    } else {
        size_t index = 0;
        uint32_t parsed = 0;
        for (int byte = 0; byte < 4; ++byte) parsed = (parsed << 8) | (parseDecimalAt(at, &index).value_or(0) & 0xFF);
        *address = parsed;
        const char* end = std::strchr(at + index, delimiter);
        if (!end) return ftp_errors::kUnexpectedReply;
        at = end + 1;
    }
    // The port is the field between the last two delimiters, and only that.
    char* end = nullptr;
    if (*at < '0' || *at > '9') return ftp_errors::kUnexpectedReply;
    const unsigned long number = std::strtoul(at, &end, 10);
    if (*end != delimiter || number == 0 || number > 65535) return ftp_errors::kUnexpectedReply;
    *port = static_cast<uint16_t>(number);
    return {};
}

DomainError FTP::PassiveCommand(int16_t& step, const char* command, bool extended, uint32_t* address,
                                uint16_t* port)
{
    for (;;) {
        switch (step) {
        case 0:
            if (const DomainError sent = send_cmd_verbatim(command, nullptr)) return sent;
            step = 1;
            break;
        case 1: {
            const DomainError read = Await(get_reply());
            if (read.IsInProgress()) return read;
            step = 0;
            if (read) return read;
            if (mReplyCode == 421) return ftp_errors::kServiceClosing;
            // Only the command's own reply names the port: another reply
            // read here belongs to some other exchange.
            if (mReplyCode != (extended ? 229 : 227)) return ftp_errors::kUnexpectedReply;
            if (extended) return ParseEPSVReply(mServerMessage, mControl->RemoteAddr(), address, port);
            return ParsePASVReply(mServerMessage, address, port);
        }
        default:
            step = 0;
            return ftp_errors::kBadStep;
        }
    }
}

DomainError FTP::ftp_pasv(uint32_t* address, uint16_t* port)
{
    return PassiveCommand(mPasvStep, "PASV", false, address, port);
}

DomainError FTP::ftp_epsv(uint32_t* address, uint16_t* port)
{
    return PassiveCommand(mEpsvStep, "EPSV", true, address, port);
}

DomainError FTP::ftp_set_port(unsigned long address, uint16_t port)
{
    for (;;) {
        switch (mPortStep) {
        case 0: {
            char argument[32] = {};
            formatPortArgument(argument, sizeof argument, static_cast<uint32_t>(address), port);
            if (const DomainError sent = send_cmd_verbatim("PORT ", argument)) return sent;
            mPortStep = 1;
            break;
        }
        case 1: {
            const DomainError read = Await(get_reply());
            if (read.IsInProgress()) return read;
            mPortStep = 0;
            if (read) return read;
            if (Positive(mReplyCode)) return {};
            return mReplyCode == 421 ? ftp_errors::kServiceClosing : ftp_errors::kUnexpectedReply;
        }
        default:
            mPortStep = 0;
            return ftp_errors::kBadStep;
        }
    }
}

DomainError FTP::ConnectDataStream(bool lineMode, const char* host, uint16_t port, bool active, long bufferSize,
                                   bool upload)
{
    const bool useTLS = mAuthCode == authCode_TLS && ftp_data_protected();
    if (lineMode) {
        return mListing->Connect(host, port, 0, active, bufferSize, useTLS, mValidateCertificates, mHostName,
                                 !upload, upload);
    }
    return mFileData->Connect(host, port, 0, active, bufferSize, useTLS, mValidateCertificates, mHostName, !upload,
                              upload);
}

DomainError FTP::ftp_setup_dataconn(long bufferSize, bool lineMode, bool upload, const char* /*name*/)
{
    if (!mControl || !mListing || !mFileData) return ftp_errors::kConnectionLost;
    CStream* stream = lineMode ? mListing->Transport() : mFileData;
    TakeBackStorePassiveAhead();  // another transfer than the upload it was sent for
    for (;;) {
        switch (mSetupStep) {
        case 0: {
            if (const std::optional<uint32_t> due = DataConnectionDelayDue()) {
                CancelWake();
                WakeAt(*due);
                return kDomainErrorInProgress;
            }
            PrepareDataStream(stream);
            if (NegotiatesProtectionBuffer()) {
                const DomainError result = ftp_pbsz(static_cast<uint32_t>(bufferSize));
                if (result.IsInProgress()) return result;
                if (result) return result;
            }
            mSetupStep = 3;
            break;
        }
        case 3: {
            if (mDataLogic.ChooseMode(ForcesPassive())) {
                mDataLogic.SendingPASVCommand();
                mSetupStep = 5;
            } else {
                mDataLogic.SendingPORTCommand();
                mSetupStep = 6;
            }
            break;
        }
        case 5: {
            uint32_t address = 0;
            uint16_t port = 0;
            const DomainError result = mUseEPSV ? ftp_epsv(&address, &port) : ftp_pasv(&address, &port);
            if (result.IsInProgress()) return result;
            if (result == ftp_errors::kUnexpectedReply && mUseEPSV) {
                mUseEPSV = false;
                break;
            }
            if (result) {
                mSetupStep = 0;
                return result;
            }
            SetDataAddress(address, port);
            mSetupStep = 1;
            break;
        }
        case 1: {
            // The address a server names is not trusted: the connection goes
            // to the control connection's peer, whatever the reply said. The
            // named address stays in the data address for server-to-server
            // transfers. Through a gateway the peer's address is the
            // gateway's idea (a 4A gateway looks the name up itself, and its
            // stream knows no address): the server's name goes to the same
            // gateway instead.
            const bool viaGateway = dynamic_cast<CStreamCFGateway*>(mControl->Transport()) != nullptr;
            const uint32_t peer = viaGateway ? 0 : mControl->RemoteAddr();
            char host[kHostNameSize] = {};
            if (peer != 0) {
                formatIPv4Address(peer, host, sizeof host);
                if (mDataAddress != peer) {
                    char named[20] = {};
                    formatIPv4Address(mDataAddress, named, sizeof named);
                    tprintf("Passive mode address %s is not the server's; connecting to %s\n", named, host);
                }
            } else {
                strlcpyUTF8(host, mHostName, sizeof host);
            }
            tprintf("Making data connection to %s port %u\n", host, mDataPort);
            if (const DomainError result = ConnectDataStream(lineMode, host, mDataPort, true, bufferSize, upload)) {
                mSetupStep = 0;
                return result;
            }
            mSetupStep = 4;
            break;
        }
        case 4:
            if (stream->Connected()) {
                mDataLogic.Succeeded();
                mSetupStep = 0;
                return {};
            }
            if (!stream->Disconnected()) return kDomainErrorInProgress;
            tprintf("ftp_setup_dataconn() passive mode dataconn failed, result = %d,%d\n", stream->Result().GetDomain(),
                    stream->Result().GetCode());
            if (mUseEPSV) {
                mUseEPSV = false;
                mSetupStep = 5;
                break;
            }
            mSetupStep = 0;
            return ClosedResult(stream);
        case 6: {
            auto* gateway = dynamic_cast<CStreamCFGateway*>(stream);
            if (gateway) {
                gateway->SetBindPort(mControl->RemotePort());
            } else if (auto* direct = dynamic_cast<CStreamCF*>(stream)) {
                // Only the server may connect to the listener.
                direct->AcceptOnlyFrom(mControl->RemoteAddr());
            }
            char host[kListenHostNameSize] = {};
            strlcpyUTF8(host, mHostName, sizeof host);
            DomainError result;
            for (int attempt = 0; attempt < kListenAttempts; ++attempt) {
                result = ConnectDataStream(lineMode, host, pick_random_port(), false, bufferSize, upload);
                if (result != kAddressInUse) break;
            }
            if (result) {
                mSetupStep = 0;
                return result;
            }
            mSetupStep = 2;
            break;
        }
        case 2: {
            if (stream->Disconnected()) {
                mSetupStep = 0;
                return ClosedResult(stream);
            }
            auto* gateway = dynamic_cast<CStreamCFGateway*>(stream);
            const uint32_t address =
                gateway && gateway->IsNegotiating() ? stream->LocalAddr() : mControl->LocalAddr();
            const uint16_t port = stream->LocalPort();
            SetDataAddress(address, port);
            if (address == 0 || port == 0) return kDomainErrorInProgress;
            const DomainError result = ftp_set_port(address, port);
            if (result.IsInProgress()) return result;
            mSetupStep = 0;
            return result;
        }
        default:
            mSetupStep = 0;
            return ftp_errors::kBadStep;
        }
    }
}

std::optional<uint32_t> FTP::DataConnectionDelayDue() const
{
    const short delay = DelayBetweenTransfers.Get();
    const uint32_t due = mLastDataConnectionTime + static_cast<uint32_t>(delay) * kTicksPerSecond;
    if (mLastDataConnectionTime != 0 && delay > 0 && delay <= kLongestAppliedDelay &&
        static_cast<int32_t>(platform::TickCount() - due) < 0)
        return due;
    return std::nullopt;
}

void FTP::PrepareDataStream(CStream* stream)
{
    auto* controlStream = dynamic_cast<CStreamCF*>(mControl->Transport());
    auto* dataStream = dynamic_cast<CStreamCF*>(stream);
    if (mAuthCode == authCode_TLS && controlStream && dataStream) {
        // The data connection's handshake resumes the control connection's
        // session, as servers that check it demand.
        transport::SSLPeerID peerID;
        if (!controlStream->GetSSLPeerID(&peerID)) dataStream->SetSSLPeerID(peerID);
    }
    mLastDataConnectionTime = std::max<uint32_t>(platform::TickCount(), 1);  // 0 is "never"
}

bool FTP::NegotiatesProtectionBuffer() const
{
    return (mAuthCode == authCode_KerberosV4 || mAuthCode == authCode_GSSAPI) && mRequestedBufferSize != 0;
}

bool FTP::ForcesPassive()
{
    return ftp_data_protected() && mAuthCode == authCode_TLS && mControlPort == kImplicitTLSPort && mServerType == 8;
}

std::optional<std::string> FTP::PassiveCommandAhead()
{
    if (!mControl || !mFileData || mSetupStep != 0 || mPasvStep != 0 || mEpsvStep != 0) return std::nullopt;
    if (DataConnectionDelayDue() || NegotiatesProtectionBuffer()) return std::nullopt;
    if (!mDataLogic.WouldChoosePassive(ForcesPassive())) return std::nullopt;
    return std::string(mUseEPSV ? "EPSV" : "PASV");
}

void FTP::PassiveCommandSentAhead()
{
    PrepareDataStream(mFileData);
    mDataLogic.ChooseMode(ForcesPassive());
    mDataLogic.SendingPASVCommand();
    (mUseEPSV ? mEpsvStep : mPasvStep) = 1;
    mSetupStep = 5;
}

void FTP::AbandonPassiveCommandAhead()
{
    mSetupStep = mPasvStep = mEpsvStep = 0;
}

void FTP::TakeBackStorePassiveAhead()
{
    if (mStorePassiveAheadFor.empty()) return;
    mStorePassiveAheadFor.clear();
    AbandonPassiveCommandAhead();
    // The replies awaited besides the passive one came before it.
    mRepliesBeforeDropped = std::max(mRepliesOutstanding - 1, 0);
    mPassiveReplyToDrop = true;
}

DomainError FTP::ftp_disconnect_dataconn(bool lineMode)
{
    if (lineMode) return mListing ? mListing->Disconnect() : ftp_errors::kConnectionLost;
    return mFileData ? mFileData->Disconnect() : ftp_errors::kConnectionLost;
}

void FTP::ftp_reset_data_connection_logic()
{
    mDataLogic.ResetAll();
}
