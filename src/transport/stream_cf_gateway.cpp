#include "transport/stream_cf_gateway.h"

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
            mResult = result;
            return FailNegotiation(mState);
        }
    }
    mState = doneState;
    return false;
}

bool CStreamCFGateway::Connected()
{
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
        return {};
    }
    return CStreamCF::Read(destination, count);
}

DomainError CStreamCFGateway::Release()
{
    ClearGatewayState();
    return CStreamCF::Release();
}
