// CStreamCFSOCKS: a socket stream that reaches its target through a SOCKS 4
// gateway, with the 4A form in which the gateway resolves the name. An
// outgoing stream asks the gateway to CONNECT; a listening data stream asks
// it to BIND. IPv4 only.
#pragma once

#include "transport/stream_cf_gateway.h"

#include <string>

class CStreamCFSOCKS : public CStreamCFGateway {
public:
    CStream* Init(CStreamCallback wake, CStreamCallback cancelWake, void* context) override;
    DomainError Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active, long bufferSize,
                        bool useTLS, bool validateCertificates, const char* hostnameToValidate, bool readOnly,
                        bool writeOnly) override;
    bool IsNegotiating() override;

    // The request as it goes on the wire (for version 1072, or an address
    // of 1, the 4A form with the host name).
    static std::string BuildRequest(bool connect, uint16_t port, uint32_t address, const std::string& userID,
                                    const std::string& hostName);

protected:
    bool Negotiate() override;
    int16_t FirstReplyState() const override { return firstReplyReceived; }

private:
    enum State : int16_t { idle = 0, connecting = 3, requestSent = 4, firstReplyReceived = 5, done = 6 };
    static constexpr uint32_t kUnresolved = 1;

    bool TargetLookedUp();
    bool SendRequest();
    bool ReadReply();

    uint16_t mVersion = 0x430;
    bool mLookingUpTarget = false;
};
