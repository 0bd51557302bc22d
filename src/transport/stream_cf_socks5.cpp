#include "transport/stream_cf_socks5.h"

#include "core/transcript.h"
#include "system/text_utilities.h"
#include "transport/socks_settings.h"

#include <cctype>

namespace {

constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodLogin = 2;
constexpr size_t kReplyHeaderSize = 5;

uint8_t ByteAt(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]);
}

// The bytes that follow the 5-byte header of a reply: the rest of the
// address and the port.
size_t ReplyRestSize(uint8_t addressType, uint8_t firstAddressByte)
{
    switch (addressType) {
    case 1: return 3 + 2;
    case 3: return firstAddressByte + 2u;
    case 4: return 15 + 2;  // IPv6: read whole, the address is not used
    default: return 0;
    }
}

}  // namespace

bool CStreamCFSOCKS5::ParseIPv4Literal(const std::string& name, uint32_t* address)
{
    uint32_t value = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= name.size() || name[at] != '.') return false;
            ++at;
        }
        if (at >= name.size() || !std::isdigit(static_cast<unsigned char>(name[at]))) return false;
        uint32_t number = 0;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) {
            number = number * 10 + static_cast<uint32_t>(name[at] - '0');
            if (number > 255) return false;
            ++at;
        }
        if (part == 0 && number == 0) return false;
        value = (value << 8) | number;
    }
    if (at != name.size()) return false;
    *address = value;
    return true;
}

std::string CStreamCFSOCKS5::BuildRequest(bool connect, const std::string& hostName, uint16_t port)
{
    std::string request;
    request += static_cast<char>(5);
    request += static_cast<char>(connect ? 1 : 2);
    request += static_cast<char>(0);
    uint32_t address = 0;
    if (ParseIPv4Literal(hostName, &address)) {
        request += static_cast<char>(1);
        for (int shift = 24; shift >= 0; shift -= 8) request += static_cast<char>((address >> shift) & 0xFF);
    } else {
        request += static_cast<char>(3);
        request += static_cast<char>(hostName.size());
        request += hostName;
    }
    transport::AppendNetworkPort(request, port);
    return request;
}

CStream* CStreamCFSOCKS5::Init(CStreamCallback wake, CStreamCallback cancelWake, void* context)
{
    ClearGatewayState();
    return CStreamCF::Init(wake, cancelWake, context);
}

DomainError CStreamCFSOCKS5::Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active,
                                     long bufferSize, bool useTLS, bool validateCertificates,
                                     const char* hostnameToValidate, bool /*readOnly*/, bool /*writeOnly*/)
{
    transport::SOCKSGateway gateway;
    if (const DomainError result = BeginConnect(hostname, port, active, useTLS, &gateway)) return result;
    return ConnectToGateway(gateway, sourcePort, bufferSize, validateCertificates, hostnameToValidate, connecting);
}

bool CStreamCFSOCKS5::IsNegotiating()
{
    return !mActive &&
           (mState == connecting || mState == methodsSent || mState == requestSent || mState == firstReplyReceived);
}

bool CStreamCFSOCKS5::Negotiate()
{
    switch (mState) {
    case idle:
    case done:
        return false;
    case connecting:
        if (mFailed) return false;
        if (!CStreamCF::Connected()) return !CStreamCF::Disconnected();
        return SendMethods();
    case methodsSent:
        return ReadMethodReply();
    case loginToSend:
        return SendLogin();
    case loginSent:
        return ReadLoginReply();
    case requestToSend:
        return SendRequest();
    case requestSent:
    case firstReplyReceived:
        return ReadReply();
    default:
        return FailNegotiation(connecting);
    }
}

bool CStreamCFSOCKS5::ReadWhole(size_t wanted, const char* badReply, const char* dropped, bool* complete)
{
    *complete = false;
    const bool disconnected = CStreamCF::Disconnected();
    const DomainError result = transport::ReadGatewayReply(*this, mReply, wanted);
    if (result) {
        TranscriptLog(badReply, result.GetDomain(), result.GetCode(), static_cast<int>(mReply.size()));
        return FailNegotiation(connecting);
    }
    if (mReply.size() < wanted) {
        if (!disconnected) return true;
        TranscriptLog("%s", dropped);
        return FailNegotiation(connecting);
    }
    *complete = true;
    return true;
}

bool CStreamCFSOCKS5::SendMethods()
{
    // Without a configured user there is no login to offer.
    const bool offerLogin = !transport::GetSOCKSUserName().empty();
    std::string request{5};
    if (offerLogin) {
        request += {2, static_cast<char>(kMethodNone), static_cast<char>(kMethodLogin)};
    } else {
        request += {1, static_cast<char>(kMethodNone)};
    }
    const DomainError result = CStreamCF::Write(request.data(), static_cast<int64_t>(request.size()));
    if (offerLogin) {
        TranscriptLog("Sent SOCKS 5 methods request (version = %d nummethods = %d methodreq.method1 = %d "
                      "methodreq.method2 = %d), result = %d, %d",
                      5, 2, kMethodNone, kMethodLogin, result.GetDomain(), result.GetCode());
    } else {
        TranscriptLog("Sent SOCKS 5 methods request (version = %d nummethods = %d methodreq.method1 = %d), result = "
                      "%d, %d",
                      5, 1, kMethodNone, result.GetDomain(), result.GetCode());
    }
    if (result) return FailNegotiation(connecting);
    mReply.clear();
    mState = methodsSent;
    return true;
}

bool CStreamCFSOCKS5::ReadMethodReply()
{
    bool complete = false;
    if (!ReadWhole(2, "Got bad SOCKS 5 method reply result = %d,%d len = %d",
                   "Connection dropped waiting for SOCKS 5 methods reply", &complete))
        return false;
    if (!complete) return true;
    const uint8_t version = ByteAt(mReply, 0);
    const uint8_t method = ByteAt(mReply, 1);
    mReply.clear();
    const bool loginOffered = !transport::GetSOCKSUserName().empty();
    if (version != 5 || (method != kMethodNone && !(method == kMethodLogin && loginOffered))) {
        TranscriptLog("Got bad SOCKS method reply version = 0x%lx method = %d", static_cast<unsigned long>(version),
                      method);
        return FailNegotiation(connecting);
    }
    mState = method == kMethodLogin ? loginToSend : requestToSend;
    return Negotiate();
}

bool CStreamCFSOCKS5::SendLogin()
{
    const std::string user = transport::GetSOCKSUserName();
    const std::string password = transport::GetSOCKSPassword();
    if (user.size() > transport::kSOCKSMaxFieldLength || password.size() > transport::kSOCKSMaxFieldLength) {
        TranscriptLog("SOCKS 5 user name or password is longer than %zu bytes; not sent",
                      transport::kSOCKSMaxFieldLength);
        return FailNegotiation(connecting);
    }
    std::string message{1};
    message += static_cast<char>(user.size());
    message += user;
    message += static_cast<char>(password.size());
    message += password;
    const DomainError result = CStreamCF::Write(message.data(), static_cast<int64_t>(message.size()));
    TranscriptLog("Sent SOCKS 5 username/password (version = %d username = %s), result = %d,%d", 1, user.c_str(),
                  result.GetDomain(), result.GetCode());
    mState = loginSent;
    return true;
}

bool CStreamCFSOCKS5::ReadLoginReply()
{
    bool complete = false;
    if (!ReadWhole(2, "Got bad SOCKS 5 username/password reply result = %d,%d len = %d",
                   "Connection dropped waiting for SOCKS 5 username/password reply", &complete))
        return false;
    if (!complete) return true;
    const uint8_t version = ByteAt(mReply, 0);
    const uint8_t status = ByteAt(mReply, 1);
    mReply.clear();
    if (version != 1 || status != 0) {
        TranscriptLog("Got bad SOCKS username/password reply version = %d status = %d", version, status);
        return FailNegotiation(connecting);
    }
    mState = requestToSend;
    return Negotiate();
}

bool CStreamCFSOCKS5::SendRequest()
{
    const uint16_t port = mActive ? mRemotePort : mBindPort;
    const std::string request = BuildRequest(mActive, mHostName, port);
    const DomainError result = CStreamCF::Write(request.data(), static_cast<int64_t>(request.size()));
    uint32_t address = 0;
    if (ParseIPv4Literal(mHostName, &address)) {
        TranscriptLog("Sent SOCKS 5 request (version = %d cmd = %d port = %d addr = 0x%lx), result = %d,%d", 5,
                      mActive ? 1 : 2, port, static_cast<unsigned long>(address), result.GetDomain(),
                      result.GetCode());
    } else {
        TranscriptLog("Sent SOCKS 5 request (version = %d cmd = %d port = %d host = %s), result = %d,%d", 5,
                      mActive ? 1 : 2, port, mHostName.c_str(), result.GetDomain(), result.GetCode());
    }
    if (result) return FailNegotiation(connecting);
    mReply.clear();
    mState = requestSent;
    return true;
}

bool CStreamCFSOCKS5::ReadReply()
{
    bool complete = false;
    if (!ReadWhole(kReplyHeaderSize, "Got bad SOCKS 5 reply  header result = %d,%d len = %d",
                   "Connection dropped waiting for SOCKS 5 reply", &complete))
        return false;
    if (!complete) return true;
    const size_t whole = kReplyHeaderSize + ReplyRestSize(ByteAt(mReply, 3), ByteAt(mReply, 4));
    if (!ReadWhole(whole, "Got bad SOCKS 5 reply result = %d,%d len = %d",
                   "Connection dropped waiting for SOCKS 5 reply", &complete))
        return false;
    if (!complete) return true;
    const uint8_t version = ByteAt(mReply, 0);
    const uint8_t code = ByteAt(mReply, 1);
    const uint8_t addressType = ByteAt(mReply, 3);
    if (version != 5 || code != 0) {
        mReply.clear();
        TranscriptLog("Got bad SOCKS 5 reply version = %d replytype = 0x%lx", version, static_cast<unsigned long>(code));
        return FailNegotiation(connecting);
    }
    uint32_t replyAddress = 0;
    uint16_t replyPort = 0;
    if (addressType == 1) {
        for (size_t i = 4; i < 8; ++i) replyAddress = (replyAddress << 8) | ByteAt(mReply, i);
    }
    if (addressType == 1 || addressType == 3) {
        replyPort = static_cast<uint16_t>((ByteAt(mReply, whole - 2) << 8) | ByteAt(mReply, whole - 1));
    }
    mReply.clear();
    if (mActive) {
        mLocalAddr = CStreamCF::LocalAddr();
        mLocalPort = CStreamCF::LocalPort();
        return FinishNegotiation(done);
    }
    if (mState == requestSent) {
        mLocalAddr = replyAddress != 0 ? replyAddress : CStreamCF::RemoteAddr();
        mLocalPort = replyPort;
        mState = firstReplyReceived;
        return true;
    }
    mRemoteAddr = replyAddress;
    mRemotePort = replyPort;
    return FinishNegotiation(done);
}
