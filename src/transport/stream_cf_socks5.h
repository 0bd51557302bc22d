// CStreamCFSOCKS5: a socket stream that reaches its target through a SOCKS 5
// gateway (RFC 1928), with user-name and password authentication (RFC 1929)
// when a proxy user is configured. An outgoing stream asks for CONNECT, a
// listening data stream for BIND. The target goes as an IPv4 address when
// its name is a dotted-quad literal and as a domain name otherwise; the
// gateway does all name resolution.
#pragma once

#include "transport/stream_cf_gateway.h"

#include <string>

class CStreamCFSOCKS5 : public CStreamCFGateway {
public:
    CStream* Init(CStreamCallback wake, CStreamCallback cancelWake, void* context) override;
    DomainError Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active, long bufferSize,
                        bool useTLS, bool validateCertificates, const char* hostnameToValidate, bool readOnly,
                        bool writeOnly) override;
    bool IsNegotiating() override;

    // The address of an IPv4 literal of four decimal numbers (the first not
    // 0, each at most 255); nothing for any other name.
    static bool ParseIPv4Literal(const std::string& name, uint32_t* address);
    // The CONNECT or BIND request for the name and port.
    static std::string BuildRequest(bool connect, const std::string& hostName, uint16_t port);

protected:
    bool Negotiate() override;
    int16_t FirstReplyState() const override { return firstReplyReceived; }

private:
    enum State : int16_t {
        idle = 0,
        connecting = 2,
        methodsSent = 3,
        loginToSend = 4,
        loginSent = 5,
        requestToSend = 6,
        requestSent = 7,
        firstReplyReceived = 8,
        done = 9,
    };

    bool SendMethods();
    bool ReadMethodReply();
    bool SendLogin();
    bool ReadLoginReply();
    bool SendRequest();
    bool ReadReply();
    // Reads what is missing of a reply of `wanted` bytes; false (and the
    // handshake failed) on an error or a connection dropped before it was whole.
    bool ReadWhole(size_t wanted, const char* badReply, const char* dropped, bool* complete);
};
