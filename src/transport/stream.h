// CStream: the non-blocking byte stream through which the protocol engines
// talk to servers. Every operation returns at once; one that cannot finish
// yet withdraws the owner's pending wake-up (CancelOwnerWake), and the stream
// wakes the owner (WakeOwner) when what the owner would see changes.
//
// Use: new, Init, Connect, poll Connected/Disconnected, Read/CanWrite/Write,
// Disconnect, Dispose. The base gives each operation a fallback that reports
// the missing override on standard error and returns {2, -1} or the neutral
// answer. Main thread only; the callbacks only schedule a poll of the owner
// and never call back into the stream.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <string>
#include <string>

class CStream;
using CStreamCallback = void (*)(CStream* stream, void* context);

class CStream {
public:
    virtual ~CStream();

    virtual CStream* Init(CStreamCallback wake, CStreamCallback cancelWake, void* context);
    virtual void SetCallbacks(CStreamCallback wake, CStreamCallback cancelWake, void* context);
    virtual DomainError Result();
    virtual bool Connected();
    virtual bool Disconnected();
    // Addresses in host byte order, known once connected (a listening
    // stream knows its local port as soon as Connect returns).
    virtual uint32_t LocalAddr();
    virtual uint16_t LocalPort();
    virtual uint32_t RemoteAddr();
    virtual uint16_t RemotePort();
    // Starts an outgoing connection (active) or listens for one incoming
    // connection; the result reports only a failure to start.
    virtual DomainError Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active,
                                long bufferSize, bool useTLS, bool validateCertificates,
                                const char* hostnameToValidate, bool readOnly, bool writeOnly);
    // Blocking lookups (IPv4): the only operations that wait.
    virtual DomainError Resolve(const char* hostname, uint32_t* address);
    virtual DomainError CanonicalName(uint32_t address, std::string* name);
    virtual DomainError EnableSSL();
    // The certificate (DER) trusted for this connection's server although
    // its validation fails; empty: none.
    virtual void SetPinnedCertificate(const std::string& /*der*/) {}
    // Copies up to *count received bytes and sets *count to what was copied;
    // 0 without error means nothing is buffered now.
    virtual DomainError Read(void* destination, int64_t* count);
    virtual bool CanWrite();
    // Bytes accepted by Write and not yet handed to the system.
    virtual int32_t WriteBufferSize() = 0;
    // Accepts every byte given and sends them in the background.
    virtual DomainError Write(const void* source, int64_t count);
    // Room for up to `count` bytes of the next Write, lent by the stream:
    // bytes placed there and then given to Write from that address are sent
    // from where they lie, without a copy. Valid until the next call on the
    // stream; null when the stream lends none (the caller uses its own
    // memory and Write copies it).
    virtual void* WriteSpace(int64_t /*count*/) { return nullptr; }
    // Discards everything received so far.
    virtual DomainError FlushInput();
    virtual DomainError Interrupt();
    // Starts a graceful close once every accepted byte is sent.
    virtual DomainError Disconnect();
    // Ends the connection at once; the stream is idle and can connect again.
    virtual DomainError Release();
    // Release, then delete.
    virtual void Dispose();
    // Asynchronous lookups: the start returns at once, the result is {2, 1}
    // while the lookup runs. A new start abandons the previous lookup.
    virtual DomainError ResolveStart(const char* hostname);
    virtual DomainError ResolveResult(uint32_t* address);
    virtual DomainError CanonicalNameStart(int32_t address);
    virtual DomainError CanonicalNameResult(std::string* name);

    void WakeOwner();
    void CancelOwnerWake();

protected:
    CStream() = default;
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // -1: idle (never connected, or released).
    int64_t mID = -1;
    DomainError mResult;
    CStreamCallback mWakeCallback = nullptr;
    CStreamCallback mCancelWakeCallback = nullptr;
    void* mCallbackContext = nullptr;
};

// The result of an operation the implementation does not provide.
inline constexpr DomainError kStreamNotImplemented{kErrorDomainMacOS, -1};
// An operation asked of a stream in the wrong state (idle, closing, failed).
inline constexpr DomainError kStreamParameterError{kErrorDomainMacOS, -50};
