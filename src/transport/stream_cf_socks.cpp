#include "transport/stream_cf_socks.h"

#include "core/transcript.h"
#include "system/text_utilities.h"
#include "transport/socks_settings.h"

#include <vector>

namespace {

constexpr size_t kReplySize = 8;
constexpr uint8_t kGranted = 90;
// The user id, its zero byte and the host name take at most this much.
constexpr size_t kNamesLimit = 511;

void AppendAddress(std::string& to, uint32_t address)
{
    for (int shift = 24; shift >= 0; shift -= 8) to += static_cast<char>((address >> shift) & 0xFF);
}

uint32_t AddressAt(const std::string& bytes, size_t at)
{
    uint32_t address = 0;
    for (size_t i = 0; i < 4; ++i) address = (address << 8) | static_cast<uint8_t>(bytes[at + i]);
    return address;
}

uint16_t PortAt(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]));
}

// The host name cut, never inside a UTF-8 character, to what fits after the user id.
std::string FittedHostName(const std::string& hostName, size_t userIDLength)
{
    const size_t room = kNamesLimit - 1 - userIDLength;
    std::vector<char> buffer(room + 1);
    strlcpyUTF8(buffer.data(), hostName.c_str(), buffer.size());
    return buffer.data();
}

}  // namespace

std::string CStreamCFSOCKS::BuildRequest(bool connect, uint16_t port, uint32_t address, const std::string& userID,
                                         const std::string& hostName)
{
    std::string request;
    request += static_cast<char>(4);
    request += static_cast<char>(connect ? 1 : 2);
    transport::AppendNetworkPort(request, port);
    AppendAddress(request, address);
    request += userID;
    request += '\0';
    if (address == kUnresolved && !hostName.empty()) {
        request += FittedHostName(hostName, userID.size());
        request += '\0';
    }
    return request;
}

CStream* CStreamCFSOCKS::Init(CStreamCallback wake, CStreamCallback cancelWake, void* context)
{
    ClearGatewayState();
    mVersion = transport::kSOCKSVersion4A;
    mLookingUpTarget = false;
    return CStreamCF::Init(wake, cancelWake, context);
}

DomainError CStreamCFSOCKS::Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active,
                                    long bufferSize, bool useTLS, bool validateCertificates,
                                    const char* hostnameToValidate, bool /*readOnly*/, bool /*writeOnly*/)
{
    transport::SOCKSGateway gateway;
    if (const DomainError result = BeginConnect(hostname, port, active, useTLS, &gateway)) return result;
    mVersion = gateway.version;
    mRemoteAddr = kUnresolved;
    mLookingUpTarget = false;
    TranscriptLog("CStreamCFSocks::Connect(id = %lx) connecting to %s port %d srcport %d (name = %s, real_remote_addr = "
            "0x%lx, port = %u)",
            static_cast<unsigned long>(mID), gateway.host.c_str(), gateway.port, sourcePort, mHostName.c_str(),
            static_cast<unsigned long>(mRemoteAddr), mRemotePort);
    const DomainError result =
        ConnectToGateway(gateway, sourcePort, bufferSize, validateCertificates, hostnameToValidate, connecting);
    if (result) return result;
    // SOCKS 4 sends the target's address: it is looked up on the resolver's
    // thread while the gateway's connection is made.
    if (mVersion == transport::kSOCKSVersion4) mLookingUpTarget = !ResolveStart(mHostName.c_str());
    return {};
}

// False while the target's address is still being looked up. A name that
// cannot be looked up goes to the gateway in the 4A form, for it to try.
bool CStreamCFSOCKS::TargetLookedUp()
{
    if (!mLookingUpTarget) return true;
    uint32_t address = 0;
    const DomainError result = ResolveResult(&address);
    if (result.IsInProgress()) return false;
    mLookingUpTarget = false;
    if (!result) mRemoteAddr = address;
    return true;
}

bool CStreamCFSOCKS::Negotiate()
{
    switch (mState) {
    case idle:
    case done:
        return false;
    case connecting:
        if (!CStreamCF::Connected()) return !CStreamCF::Disconnected();
        if (!TargetLookedUp()) return true;
        return SendRequest();
    case requestSent:
    case firstReplyReceived:
        return ReadReply();
    default:
        return FailNegotiation(idle);
    }
}

bool CStreamCFSOCKS::SendRequest()
{
    const std::string userID = transport::GetSOCKSUserName();
    if (userID.size() > transport::kSOCKSMaxFieldLength) {
        TranscriptLog("SOCKS user id is longer than %zu bytes; not sent", transport::kSOCKSMaxFieldLength);
        return FailNegotiation(idle);
    }
    const uint16_t port = mActive ? mRemotePort : mBindPort;
    const std::string request = BuildRequest(mActive, port, mRemoteAddr, userID, mHostName);
    const DomainError result = CStreamCF::Write(request.data(), static_cast<int64_t>(request.size()));
    TranscriptLog("Sent SOCKS request (version = %d cmd = %d port = %d addr = %lx userid = %s hostname = %s), result = "
            "%d,%d",
            4, mActive ? 1 : 2, port, static_cast<unsigned long>(mRemoteAddr), userID.c_str(),
            mRemoteAddr == kUnresolved ? mHostName.c_str() : "", result.GetDomain(), result.GetCode());
    if (result) return FailNegotiation(idle);
    mState = requestSent;
    return true;
}

bool CStreamCFSOCKS::ReadReply()
{
    const bool disconnected = CStreamCF::Disconnected();
    const DomainError result = transport::ReadGatewayReply(*this, mReply, kReplySize);
    if (result) {
        TranscriptLog("Got bad SOCKS reply id = %lx result = %d,%d len = %d", static_cast<unsigned long>(mID),
                result.GetDomain(), result.GetCode(), static_cast<int>(mReply.size()));
        return FailNegotiation(idle);
    }
    if (mReply.size() < kReplySize) {
        if (!disconnected) return true;
        TranscriptLog("Connection dropped waiting for SOCKS reply");
        return FailNegotiation(idle);
    }
    const uint8_t code = static_cast<uint8_t>(mReply[1]);
    const uint16_t replyPort = PortAt(mReply, 2);
    const uint32_t replyAddress = AddressAt(mReply, 4);
    mReply.clear();
    if (code != kGranted) {
        TranscriptLog("Got bad SOCKS reply code id = %lx reply.response = 0x%x", static_cast<unsigned long>(mID), code);
        return FailNegotiation(idle);
    }
    if (mActive) {
        TranscriptLog("Got SOCKS active reply code id = %lx reply.addr = %lx", static_cast<unsigned long>(mID),
                static_cast<unsigned long>(replyAddress));
        mLocalAddr = CStreamCF::LocalAddr();
        mLocalPort = CStreamCF::LocalPort();
        return FinishNegotiation(done);
    }
    if (mState == requestSent) {
        TranscriptLog("Got SOCKS first passive reply code id = %lx reply.addr = %lx reply.port = %d",
                static_cast<unsigned long>(mID), static_cast<unsigned long>(replyAddress), replyPort);
        mLocalAddr = replyAddress != 0 ? replyAddress : CStreamCF::RemoteAddr();
        mLocalPort = replyPort;
        mState = firstReplyReceived;
        return true;
    }
    TranscriptLog("Got SOCKS second passive reply code id = %lx reply.port = %d", static_cast<unsigned long>(mID),
            replyPort);
    mRemotePort = replyPort;
    return FinishNegotiation(done);
}

bool CStreamCFSOCKS::IsNegotiating()
{
    return !mActive && (mState == connecting || mState == requestSent || mState == firstReplyReceived);
}
