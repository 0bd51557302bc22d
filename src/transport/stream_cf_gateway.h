// CStreamCFGateway: what the SOCKS 4 and SOCKS 5 gateway streams share. The
// handshake with the gateway (Negotiate, of the subclass) advances whenever
// the owner polls Connected, Disconnected, Read, LocalAddr or LocalPort;
// until it has finished the stream is neither connected nor disconnected and
// delivers no data. A failed handshake leaves the stream disconnected until
// it is released or connected again.
#pragma once

#include "transport/socks_settings.h"
#include "transport/stream_cf.h"

#include <string>

class CStreamCFGateway : public CStreamCF {
public:
    bool Connected() override;
    bool Disconnected() override;
    uint32_t LocalAddr() override;
    uint16_t LocalPort() override;
    uint32_t RemoteAddr() override { return mRemoteAddr; }
    uint16_t RemotePort() override { return mRemotePort; }
    DomainError Read(void* destination, int64_t* count) override;
    DomainError Release() override;

    // The port sent in a BIND request (the server's control port).
    virtual void SetBindPort(uint16_t port) { mBindPort = port; }
    // A BIND stream whose handshake is still running.
    virtual bool IsNegotiating() = 0;

protected:
    // True while the handshake is still in progress.
    virtual bool Negotiate() = 0;
    // The BIND state in which the gateway's listening address is known.
    virtual int16_t FirstReplyState() const = 0;

    // The first half of Connect: releases a stream in use, keeps the flags
    // and the target, and takes the gateway from the preferences; {2, -50}
    // when the gateway's name is too long.
    DomainError BeginConnect(const char* hostname, uint16_t port, bool active, bool useTLS,
                             transport::SOCKSGateway* gateway);
    // The second half: connects the socket to the gateway and enters
    // connectingState.
    DomainError ConnectToGateway(const transport::SOCKSGateway& gateway, uint16_t sourcePort, long bufferSize,
                                 bool validateCertificates, const char* hostnameToValidate, int16_t connectingState);
    // Clears what one connection learnt; Init, Connect and Release call it.
    void ClearGatewayState();
    // Disconnects from the gateway and enters failState; false.
    bool FailNegotiation(int16_t failState);
    // Starts TLS when asked for and enters doneState; false.
    bool FinishNegotiation(int16_t doneState);

    int16_t mState = 0;
    bool mActive = false;
    std::string mHostName;
    uint32_t mLocalAddr = 0;
    uint16_t mLocalPort = 0;
    uint32_t mRemoteAddr = 0;
    uint16_t mRemotePort = 0;
    uint16_t mBindPort = 0;
    bool mUseSSL = false;
    // The part of the gateway's current reply received so far.
    std::string mReply;
    bool mFailed = false;
};
