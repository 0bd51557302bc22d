// CStreamCF: the socket stream. One TCP connection over IPv4, made in the
// background (host lookup, connect) or accepted on a listening socket, with
// TLS when asked for, read and written through the adapters of
// socket_streams.h on the main run loop. It also offers the name and reverse
// lookups of the FTP engine.
//
// Received bytes wait, mostly in the buffers they were read into, up to a
// high-water mark; above it the stream stops reading from the socket until
// the owner has read.
#pragma once

#include "core/error_handler.h"
#include "platform/run_loop.h"
#include "transport/host_lookup.h"
#include "transport/received_bytes.h"
#include "transport/socket_streams.h"
#include "transport/stream.h"
#include "transport/tls.h"

#include <memory>
#include <string>
#include <vector>

class CStreamCF : public CStream {
public:
    // Received bytes held before reading from the socket pauses.
    static constexpr size_t kReadHighWaterMark = 256 * 1024;
    // TCP keep-alive idle time of every connection.
    static constexpr int kKeepAliveSeconds = 55;
    // Unsent bytes below which a write-only connection takes more: about
    // one of the transfer engine's 128 KiB pieces waits in the kernel.
    static constexpr int kUnsentLowWater = 128 * 1024;

    CStreamCF();
    ~CStreamCF() override;

    CStream* Init(CStreamCallback wake, CStreamCallback cancelWake, void* context) override;
    DomainError Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active, long bufferSize,
                        bool useTLS, bool validateCertificates, const char* hostnameToValidate, bool readOnly,
                        bool writeOnly) override;
    bool Connected() override;
    bool Disconnected() override;
    uint32_t LocalAddr() override { return mLocalAddr; }
    uint16_t LocalPort() override { return mLocalPort; }
    uint32_t RemoteAddr() override { return mRemoteAddr; }
    uint16_t RemotePort() override { return mRemotePort; }

    DomainError Read(void* destination, int64_t* count) override;
    bool CanWrite() override;
    int32_t WriteBufferSize() override;
    DomainError Write(const void* source, int64_t count) override;
    void* WriteSpace(int64_t count) override;
    DomainError Interrupt() override;
    DomainError Disconnect() override;
    DomainError Release() override;
    void Dispose() override;
    DomainError EnableSSL() override;
    void SetPinnedCertificate(const std::string& der) override { mPinnedCertificate = der; }

    DomainError Resolve(const char* hostname, uint32_t* address) override;
    DomainError CanonicalName(uint32_t address, std::string* name) override;
    DomainError ResolveStart(const char* hostname) override;
    DomainError ResolveResult(uint32_t* address) override;
    DomainError CanonicalNameStart(int32_t address) override;
    DomainError CanonicalNameResult(std::string* name) override;

    // TLS resumption: the control connection's sessions, handed to a data
    // connection before its TLS starts. The data connection holds them by
    // reference and resumes the newest one its handshake finds, so a TLS 1.3
    // ticket that the control connection receives later still counts.
    virtual void SetSSLPeerID(transport::SSLPeerID peerID);
    // A listening stream accepts only a connection from this address (host
    // order); connections from anywhere else are closed and it listens on.
    // 0 accepts any peer. Set before Connect.
    void AcceptOnlyFrom(uint32_t address) { mAcceptFrom = address; }
    // Whether the peer ended this stream's TLS with close_notify, so that
    // what arrived is known to be whole; false without TLS, before the end
    // and after Release.
    bool TLSCloseNotifyReceived() const;
    // {2, -50} when this stream has no TLS.
    virtual DomainError GetSSLPeerID(transport::SSLPeerID* peerID);
    // The server's certificate (DER); empty when there is none.
    virtual std::string GetSSLCertificate();
    // The server's whole chain, leaf first (DER), for the trust sheet.
    std::vector<std::string> GetSSLCertificateChain();

private:
    using Buffer = SharedBuffer<unsigned char>;

    // The host lookup, flags and addresses of a connection.
    void ClearConnectionState();
    DomainError MakeConnection1();
    void MakeConnection2(const transport::HostLookupAnswer& answer);
    void MakeConnection3();
    DomainError ListenForConnection();
    void AcceptConnection();
    void OpenStreamPair();
    void OpenContinuation();
    void FailConnection(DomainError error);
    void RemoveSocketWatch();

    Buffer::const_iterator ReadContinuation(Buffer buffer, Buffer::const_iterator from);
    void StartReading();
    void StartWriteStep();
    Buffer& QueueWithRoom(size_t count);
    void WriteSomeContinuation(Buffer buffer, Buffer::const_iterator reached);
    void InitiateDisconnect();
    void ShutdownStreamForWriting();
    void EnableSSLContinuation();

    void HandleError();
    void HandleReadError();
    void HandleResolvingError();
    void ResolvingCallback(const transport::HostLookupAnswer& answer, bool names);

    int mSocket = 0;
    int mListeningSocket = 0;
    uint32_t mAcceptFrom = 0;
    platform::RunLoop::WatchId mSocketRef = 0;  // the pending connect or accept
    std::shared_ptr<transport::SocketChannel> mStreamPair;
    std::shared_ptr<transport::CFReadStream> mReadStream;
    std::shared_ptr<transport::CFWriteStream> mWriteStream;
    ErrorHandler mResolvingErrorHandler;
    ErrorHandler mConnectErrorHandler;
    ErrorHandler mReadErrorHandler;
    ErrorHandler mWriteErrorHandler;
    transport::HostLookup mPeerHost;
    std::string mHostname;
    uint32_t mPort = 0;
    uint32_t mSrcPort = 0;
    bool mActive = false;
    int64_t mBufferSize = 0;
    bool mUseSSL = false;
    bool mValidateCerts = false;
    std::string mPinnedCertificate;
    std::string mHostnameToValidate;
    bool mReadOnly = false;
    bool mWriteOnly = false;
    bool mConnected = false;
    bool mDisconnected = false;
    uint32_t mLocalAddr = 0;
    uint16_t mLocalPort = 0;
    uint32_t mRemoteAddr = 0;
    uint16_t mRemotePort = 0;
    transport::ReceivedBytes mReceived;  // not yet read by the owner
    bool mReadPaused = false;
    Buffer mWriteBuffer;
    // The storage of the last write step sent whole, taken again as the
    // queue once nobody else holds it: no allocation per step.
    Buffer mSpareWriteBuffer;
    bool mSSLHandshakeInProgess = false;
    bool mWriteInProgress = false;
    int32_t mBytesInFlight = 0;
    bool mDisconnectPending = false;
    bool mZeroLengthWriteIssued = false;
    bool mDontDoDisconnect = false;
    transport::HostLookup mResolvingHost;
    std::string mCanonicalName;
    uint32_t mResolvedAddr = 0;
    DomainError mResolveResult;
    transport::SSLPeerID mSSLPeerID;
    // Checked by callbacks that may outlive a released connection.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
