/*
 * Puts a SOCKS handshake between a socket's connection and its owner. BeginConnect stores the real
 * target, ConnectToGateway connects to the gateway without TLS, and the owner's polling then
 * drives the subclass's Negotiate. FinishNegotiation starts TLS, if wanted, once the gateway
 * relays to the target; FailNegotiation sets mFailed. Both return false, the value by which
 * Negotiate says it is no longer running. Addresses, ports and the TLS flag here are separate from
 * the base class's private fields of the same names.
 */
#include "transport/stream_cf_gateway.h"

#include "core/transcript.h"
#include "system/text_utilities.h"

DomainError CStreamCFGateway::BeginConnect(const char* hostname, uint16_t port, bool active, bool useTLS,
                                           transport::SOCKSGateway* gateway)
{
    // Must come before the target is stored, since Release clears the host name and port.
    if (mID != -1) Release();
    mActive = active;
    mUseSSL = useTLS;
    *gateway = transport::GetSOCKSGateway();
    if (gateway->host.size() > transport::kSOCKSMaxFieldLength) {
        TranscriptLog("The SOCKS gateway's name is longer than %zu bytes", transport::kSOCKSMaxFieldLength);
        return kStreamParameterError;
    }
    char name[256];
    strlcpyUTF8(name, hostname ? hostname : "", sizeof name);
    mHostName = name;
    mRemotePort = port;
    return {};
}

DomainError CStreamCFGateway::ConnectToGateway(const transport::SOCKSGateway& gateway, uint16_t sourcePort,
                                               long bufferSize, bool validateCertificates,
                                               const char* hostnameToValidate, int16_t connectingState)
{
    // The caller's read-only and write-only wishes do not apply to the
    // gateway's connection, which carries the handshake both ways.
    const DomainError result = CStreamCF::Connect(gateway.host.c_str(), gateway.port, sourcePort, true, bufferSize,
                                                  false, validateCertificates, hostnameToValidate, false, false);
    if (result) return result;
    mReply.clear();
    mFailed = false;
    mState = connectingState;
    return {};
}

void CStreamCFGateway::ClearGatewayState()
{
    mState = 0;
    mHostName.clear();
    mLocalAddr = mRemoteAddr = 0;
    mLocalPort = mRemotePort = 0;
    mReply.clear();
    mFailed = false;
}

bool CStreamCFGateway::FailNegotiation(int16_t failState)
{
    CStreamCF::Disconnect();
    mState = failState;
    mFailed = true;
    WakeOwner();
    return false;
}

bool CStreamCFGateway::FinishNegotiation(int16_t doneState)
{
    if (mUseSSL) {
        const DomainError result = CStreamCF::EnableSSL();
        if (result) {
            // Kept so that the owner learns why TLS could not start; the state stays as it was.
            mResult = result;
            return FailNegotiation(mState);
        }
    }
    mState = doneState;
    return false;
}

bool CStreamCFGateway::Connected()
{
    // The base may count as connected once the gateway's socket is open, so a failed handshake is
    // checked separately.
    if (Negotiate() || mFailed) return false;
    return CStreamCF::Connected();
}

bool CStreamCFGateway::Disconnected()
{
    if (Negotiate()) return false;
    return mFailed || CStreamCF::Disconnected();
}

uint32_t CStreamCFGateway::LocalAddr()
{
    // During a BIND the owner needs the gateway's listening address before the handshake is over,
    // to pass it on to the server.
    if (Negotiate() && mState != FirstReplyState()) return 0;
    return mLocalAddr;
}

uint16_t CStreamCFGateway::LocalPort()
{
    if (Negotiate() && mState != FirstReplyState()) return 0;
    return mLocalPort;
}

DomainError CStreamCFGateway::Read(void* destination, int64_t* count)
{
    if (Negotiate() || mFailed) {
        *count = 0;
        // Zero bytes without an error means nothing yet; the handshake's own bytes do not reach
        // the owner.
        return {};
    }
    return CStreamCF::Read(destination, count);
}

DomainError CStreamCFGateway::Release()
{
    ClearGatewayState();
    return CStreamCF::Release();
}
