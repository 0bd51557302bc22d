// CStreamCF: set-up, connecting, listening and accepting.
#include "transport/stream_cf.h"

#include "core/exception_logging.h"
#include "transport/socket_functions.h"

#include <boost/assert.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::RunLoop;

CStreamCF::CStreamCF() = default;

// Release or Dispose must come first; this only destroys the members.
CStreamCF::~CStreamCF() = default;

// Called by Init and Release. Sockets, stream adapters and buffers are not touched here, so each
// caller has to deal with those itself.
void CStreamCF::ClearConnectionState()
{
    mPeerHost.Abandon();
    mConnected = mDisconnected = false;
    mLocalAddr = mRemoteAddr = 0;
    mLocalPort = mRemotePort = 0;
    mSSLHandshakeInProgess = mWriteInProgress = mDisconnectPending = false;
    mZeroLengthWriteIssued = mDontDoDisconnect = false;
}

CStream* CStreamCF::Init(CStreamCallback wake, CStreamCallback cancelWake, void* context)
{
    ClearConnectionState();
    mResolvingHost.Abandon();
    mSocket = mListeningSocket = 0;
    mSocketRef = 0;
    mStreamPair.reset();
    mResolvingErrorHandler = ErrorHandler([this] { HandleResolvingError(); });
    mConnectErrorHandler = ErrorHandler([this] { HandleError(); });
    // Read errors get a handler of their own because HandleReadError forgives a dropped connection
    // at the end of an upload; connect and write errors share HandleError.
    mReadErrorHandler = ErrorHandler([this] { HandleReadError(); });
    mWriteErrorHandler = ErrorHandler([this] { HandleError(); });
    mSSLPeerID.reset();
    return CStream::Init(wake, cancelWake, context);
}

// An empty result means only that the attempt has begun. Later success or failure shows in
// Connected, Disconnected and mResult after a wake. When listening, a failed bind is returned
// directly instead.
DomainError CStreamCF::Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active, long bufferSize,
                               bool useTLS, bool validateCertificates, const char* hostnameToValidate, bool readOnly,
                               bool writeOnly)
{
    BOOST_ASSERT(!(readOnly && writeOnly));
    // Closes the sockets of an earlier connection before its fields are overwritten. Release is
    // virtual and, in a gateway stream, also forgets the target; there BeginConnect has already
    // left mID at -1, so the target it stored survives this line.
    if (mID != -1) Release();
    mHostname = hostname ? hostname : "";
    mPort = port;
    mSrcPort = sourcePort;  // recorded only: the system chooses the source port
    mActive = active;
    mBufferSize = bufferSize;
    mUseSSL = useTLS;
    mValidateCerts = validateCertificates;
    mHostnameToValidate = hostnameToValidate ? hostnameToValidate : "";
    mReadOnly = readOnly;
    mWriteOnly = writeOnly;
    return mActive ? MakeConnection1() : ListenForConnection();
}

DomainError CStreamCF::MakeConnection1()
{
    // Any value but -1 marks the stream as in use, so Write, Disconnect and Release work while the
    // lookup runs. MakeConnection2 replaces it with the descriptor.
    mID = 1;
    // The callback keeps only a weak reference: once the stream is destroyed, lock returns null
    // and the dangling this is not used.
    std::weak_ptr<int> alive = mAlive;
    mPeerHost.StartAddresses(mHostname, [this, alive](const transport::HostLookupAnswer& answer) {
        if (alive.lock()) MakeConnection2(answer);
    });
    return DomainError();
}

// Leaves the sockets open and mID set; Release closes them. The result is stored before the wake,
// so an owner that looks at once finds it.
void CStreamCF::FailConnection(DomainError error)
{
    mResult = error;
    mDisconnected = true;
    WakeOwner();
}

// A mSocketRef of 0 means no watch, which makes repeated calls harmless.
void CStreamCF::RemoveSocketWatch()
{
    if (mSocketRef != 0) RunLoop::Main().removeWatch(mSocketRef);
    mSocketRef = 0;
}

void CStreamCF::MakeConnection2(const transport::HostLookupAnswer& answer)
{
    ScopedErrorHandler handler(mConnectErrorHandler);
    try {
        if (answer.error) return FailConnection(answer.error);
        mRemoteAddr = transport::FirstIPv4Address(answer.addresses);
        if (mRemoteAddr == 0) return FailConnection(transport::kLookupFoundNothing);
        // Non-blocking, so that connect cannot stall the main run loop. Since 0 stands for no
        // socket in this class, the descriptor has to be above it.
        mSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        BOOST_ASSERT(mSocket > 0);
        mID = mSocket;
        // Sizes must be set before connect to take full effect on a TCP connection. A request of
        // 4096 keeps the system's sizes; 4097 already asks for 65535.
        if (mBufferSize > 4096) transport::SetSocketBufferSizes(mSocket, 65535);
        transport::SetTCPKeepAlive(mSocket, kKeepAliveSeconds);
        if (mUseSSL) transport::SetTCPNoDelay(mSocket);
        if (mWriteOnly) transport::SetUnsentLowWater(mSocket, kUnsentLowWater);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(mPort));
        address.sin_addr.s_addr = htonl(mRemoteAddr);
        if (connect(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
            // EACCES is reported as EAFNOSUPPORT, and an errno of 0 becomes ENOTCONN so that the
            // failure still carries a code. Other values, such as ENETUNREACH, pass unchanged.
            const int error = errno == EACCES ? EAFNOSUPPORT : errno == 0 ? ENOTCONN : errno;
            return FailConnection(DomainError::FromErrno(error));
        }
        // The socket turns writable when the attempt ends, whether it succeeded or failed, so
        // MakeConnection3 has to find out which.
        mSocketRef = RunLoop::Main().addWatch(mSocket, RunLoop::Writable, [this](uint32_t) { MakeConnection3(); });
    } catch (...) {
        HandleCurrentException();
    }
}

void CStreamCF::MakeConnection3()
{
    ScopedErrorHandler handler(mConnectErrorHandler);
    try {
        // A connected socket stays writable, so the watch goes first; the adapters made in
        // OpenStreamPair then take over the descriptor.
        RemoveSocketWatch();
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the outcome of the background connect: 0 for success, otherwise a code
        // such as ECONNREFUSED. If the query itself fails, its errno is used.
        if (getsockopt(mSocket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) return FailConnection(DomainError::FromErrno(error));
        OpenStreamPair();
    } catch (...) {
        HandleCurrentException();
    }
}

DomainError CStreamCF::ListenForConnection()
{
    // Marks the stream as in use, as in MakeConnection1, until AcceptConnection stores the
    // accepted descriptor.
    mID = 2;
    mListeningSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    BOOST_ASSERT(mListeningSocket > 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // With port 0 the system picks a free one. The address below takes connections on every local
    // IPv4 interface.
    address.sin_port = htons(static_cast<uint16_t>(mPort));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(mListeningSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return DomainError::FromErrno(errno);  // the socket is closed by Release
    }
    // An accepted socket inherits these sizes, which is why AcceptConnection does not set them
    // again.
    if (mBufferSize > 4096) transport::SetSocketBufferSizes(mListeningSocket, 65535);
    BOOST_ASSERT(listen(mListeningSocket, 1) == 0);
    uint32_t dummyAddress = 0;
    BOOST_ASSERT(transport::HostOrderLocalIPv4AddressAndPortFromSocket(mListeningSocket, &dummyAddress, &mLocalPort));
    mSocketRef = RunLoop::Main().addWatch(mListeningSocket, RunLoop::Readable, [this](uint32_t) { AcceptConnection(); });
    return DomainError();
}

void CStreamCF::AcceptConnection()
{
    ScopedErrorHandler handler(mConnectErrorHandler);
    try {
        // The flags are given again because an accepted socket does not inherit non-blocking mode
        // from the listening one.
        const int accepted = accept4(mListeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (accepted < 0) {
            // Nothing is wrong with the listening socket in these cases: the waiting connection
            // has gone or the call was interrupted. The watch stays and the next arrival calls
            // this again.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) return;
            RemoveSocketWatch();
            return FailConnection(DomainError::FromErrno(errno));
        }
        uint32_t peer = 0;
        uint16_t peerPort = 0;
        // With mAcceptFrom at 0 the peer is not looked up at all. Otherwise a peer whose address
        // cannot be read is turned away like a wrong one.
        if (mAcceptFrom != 0 && (!transport::HostOrderPeerIPv4AddressAndPortFromSocket(accepted, &peer, &peerPort) ||
                                 peer != mAcceptFrom)) {
            // Not the peer the connection is meant for: keep listening.
            close(accepted);
            return;
        }
        // Only one connection is accepted.
        RemoveSocketWatch();
        close(mListeningSocket);
        // Zeroed so that Release does not close the same descriptor number a second time, when it
        // may belong to something else.
        mListeningSocket = 0;
        mSocket = accepted;
        mID = mSocket;
        transport::SetTCPKeepAlive(mSocket, kKeepAliveSeconds);
        if (mUseSSL) transport::SetTCPNoDelay(mSocket);
        if (mWriteOnly) transport::SetUnsentLowWater(mSocket, kUnsentLowWater);
        OpenStreamPair();
    } catch (...) {
        HandleCurrentException();
    }
}

void CStreamCF::OpenStreamPair()
{
    mStreamPair = transport::SocketChannel::Make(mSocket);
    // A connection that carries commands and their replies both ways (an FTP
    // control connection) acknowledges each reply as soon as it is read. A
    // server that writes its replies one by one with Nagle's rule on holds
    // a reply back while the one before it is unacknowledged, and the
    // acknowledgement would wait up to 40 ms for a command of ours to ride
    // on: after commands sent together, each reply but the first, and a
    // transfer's final reply after its preliminary one. Data connections keep
    // the delayed acknowledgements, which halve what a bulk transfer sends back.
    if (!mReadOnly && !mWriteOnly) mStreamPair->AcknowledgeEachRead();
    // Both adapters share one channel. They have to exist before TLS is started, because EnableSSL
    // refuses to work without mWriteStream.
    mReadStream = std::make_shared<transport::CFReadStream>(mStreamPair);
    mWriteStream = std::make_shared<transport::CFWriteStream>(mStreamPair);
    if (mUseSSL) EnableSSL();
    StartReading();
    ScopedDeferredErrorHandler deferred(mWriteErrorHandler);
    mWriteStream->Open([this] { OpenContinuation(); });
}

void CStreamCF::OpenContinuation()
{
    if (!transport::HostOrderLocalIPv4AddressAndPortFromSocket(mSocket, &mLocalAddr, &mLocalPort) ||
        !transport::HostOrderPeerIPv4AddressAndPortFromSocket(mSocket, &mRemoteAddr, &mRemotePort)) {
        mDisconnected = true;
        // Makes a later Disconnect do nothing, since there is no connection left to close
        // gracefully.
        mDontDoDisconnect = true;
        mResult = DomainError::FromErrno(ENOTCONN);
        WakeOwner();
        return;
    }
    // Set before the queue is looked at: from here on Write starts sending by itself instead of
    // only queueing.
    mConnected = true;
    if (!mWriteBuffer.empty()) {
        StartWriteStep();  // bytes written while connecting; a pending close follows them
    } else if (mDisconnectPending) {
        // Disconnect was called while connecting and nothing was queued, so the close it left
        // pending starts now.
        InitiateDisconnect();
    }
    WakeOwner();
}

bool CStreamCF::Connected()
{
    if (mConnected) return true;
    // The owner has its answer for now; OpenContinuation or a failure wakes it again.
    CancelOwnerWake();
    return false;
}

// True as soon as a close has been started, not only when the peer has gone. Bytes already
// received can still be read then.
bool CStreamCF::Disconnected() { return mID == -1 || mDisconnected; }

// Has to run while an exception is being handled, because the result is made from the current one.
void CStreamCF::HandleError()
{
    mResult = DomainErrorFromCurrentException();
    mDisconnected = true;
    mDontDoDisconnect = true;
    WakeOwner();
}

void CStreamCF::HandleReadError()
{
    mResult = DomainErrorFromCurrentException();
    // A write-only stream whose peer drops the connection once the close has
    // started has delivered everything.
    if (mWriteOnly && (mResult == DomainError::FromErrno(EPIPE) || mResult == DomainError::FromErrno(ECONNRESET)) &&
        mDisconnected && mDontDoDisconnect && mZeroLengthWriteIssued) {
        // InitiateDisconnect sets all three flags tested above. An upload whose end was written
        // and whose peer then answers with ECONNRESET thus ends without an error, while a stream
        // used both ways keeps it.
        mResult = DomainError();
    }
    mDisconnected = true;
    mDontDoDisconnect = true;
    WakeOwner();
}
