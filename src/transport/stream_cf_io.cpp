// CStreamCF: reading, writing, the graceful close, the Telnet interrupt, TLS
// and teardown.
#include "transport/stream_cf.h"

#include "core/exception_logging.h"
#include "transport/socket_functions.h"

#include <boost/assert.hpp>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

// The returned iterator tells the adapter how much was consumed. An empty range, with from already
// at the end, means the peer has finished sending.
CStreamCF::Buffer::const_iterator CStreamCF::ReadContinuation(Buffer buffer, Buffer::const_iterator from)
{
    ScopedDeferredErrorHandler deferred(mReadErrorHandler);
    if (from == buffer.end()) {
        // mResult is left alone, so the owner can still read what waits in mReceived.
        mDisconnected = true;  // end of stream
        WakeOwner();
        return buffer.end();
    }
    // Everything is taken. A large arrival keeps the adapter's buffer, which
    // the adapter then leaves alone until the bytes have been read.
    mReceived.Add(buffer, from);
    // The mark can be overshot by one arrival: 250000 bytes held plus 16384 new ones make 266384,
    // above 262144, and reading pauses.
    if (mReceived.size() < kReadHighWaterMark) {
        StartReading();
    } else {
        mReadPaused = true;  // Read starts again once the owner has taken enough
    }
    WakeOwner();
    return buffer.end();
}

// One read is outstanding at a time. Each arrival either starts the next one or sets mReadPaused,
// and Read restarts only a paused stream.
void CStreamCF::StartReading()
{
    BOOST_ASSERT(mReadStream);
    ScopedDeferredErrorHandler deferred(mReadErrorHandler);
    mReadStream->Read([this](Buffer buffer, Buffer::const_iterator from) { return ReadContinuation(buffer, from); });
}

DomainError CStreamCF::Read(void* destination, int64_t* count)
{
    // An error takes precedence over bytes still waiting, and count is then left unchanged.
    if (mResult) return mResult;
    const size_t n = mReceived.Take(static_cast<unsigned char*>(destination),
                                    static_cast<size_t>(std::max<int64_t>(*count, 0)));
    if (n >= 1) {
        if (mReadPaused && mReadStream && mReceived.size() < kReadHighWaterMark) {
            mReadPaused = false;
            StartReading();
        }
    } else {
        // Nothing was there, or the count was zero or negative, which is treated as zero. The next
        // arrival wakes the owner.
        CancelOwnerWake();
    }
    *count = static_cast<int64_t>(n);
    return DomainError();
}

bool CStreamCF::CanWrite()
{
    // Says yes after an error so that the owner calls Write and receives it, rather than waiting
    // for room that never comes.
    if (mResult) return true;
    if (mSSLHandshakeInProgess) {
        CancelOwnerWake();
        return false;
    }
    // A step in flight does not matter, because StartWriteStep empties the queue. One piece can
    // therefore wait here while another is being sent.
    if (mConnected && mWriteBuffer.empty()) return true;
    CancelOwnerWake();
    return false;
}

// With 100000 bytes queued and 30000 in flight this gives 130000; larger sums stop at INT32_MAX.
int32_t CStreamCF::WriteBufferSize()
{
    const size_t pending = mWriteBuffer.size() + (mWriteInProgress ? static_cast<size_t>(mBytesInFlight) : 0);
    return static_cast<int32_t>(std::min<size_t>(pending, INT32_MAX));
}

// Success means only that the bytes are queued. An error in sending them shows up in mResult and
// is returned by a later call.
DomainError CStreamCF::Write(const void* source, int64_t count)
{
    ScopedDeferredErrorHandler deferred(mWriteErrorHandler);
    if (mID == -1) return kStreamParameterError;
    if (mResult) return mResult;
    // Nothing more is taken once a close is asked for, even while it waits.
    if (mZeroLengthWriteIssued || mDisconnected || mDisconnectPending || count < 0) return kStreamParameterError;
    QueueWithRoom(static_cast<size_t>(count)).append(static_cast<const unsigned char*>(source), static_cast<size_t>(count));
    // Bytes written before the connection opened wait for it.
    if (mWriteInProgress || mWriteBuffer.empty() || !mConnected) return DomainError();
    StartWriteStep();
    return DomainError();
}

// Null gives no reason: a released, failed or closing stream, a count of 0 and storage still in
// use all look the same.
void* CStreamCF::WriteSpace(int64_t count)
{
    if (mID == -1 || mResult || mZeroLengthWriteIssued || mDisconnected || mDisconnectPending || count <= 0)
        return nullptr;
    Buffer& queue = QueueWithRoom(static_cast<size_t>(count));
    // Storage a write step still holds must not change under it.
    if (queue.shared()) return nullptr;
    return queue.reserve(static_cast<size_t>(count));
}

// The queue, on the spare storage when it is empty and the spare is free
// and large enough (its room then needs no growing).
CStreamCF::Buffer& CStreamCF::QueueWithRoom(size_t count)
{
    if (mWriteBuffer.empty() && !mSpareWriteBuffer.shared()) {
        mSpareWriteBuffer.resize(0);
        // An empty queue with room 0 and a spare with room 4096 are swapped for a count of 1000,
        // but not for 5000. A spare no larger than the queue's own storage brings nothing and
        // stays.
        if (mSpareWriteBuffer.room() >= count && mSpareWriteBuffer.room() > mWriteBuffer.room()) {
            std::swap(mWriteBuffer, mSpareWriteBuffer);
        }
    }
    return mWriteBuffer;
}

// Call only when connected and with no step in flight. The whole queue becomes the step.
void CStreamCF::StartWriteStep()
{
    mWriteInProgress = true;
    mBytesInFlight = static_cast<int32_t>(std::min<size_t>(mWriteBuffer.size(), INT32_MAX));
    Buffer step = mWriteBuffer;
    // The step keeps the storage; the queue gets a fresh buffer, so that Write can append while
    // the step is being sent.
    mWriteBuffer = Buffer();
    mWriteStream->WriteSome(step, step.begin(),
                            [this](Buffer buffer, Buffer::const_iterator reached) { WriteSomeContinuation(buffer, reached); });
}

// The order matters: first the rest of this step, then the end of a close, then a pending close,
// and last the bytes queued meanwhile.
void CStreamCF::WriteSomeContinuation(Buffer buffer, Buffer::const_iterator reached)
{
    ScopedDeferredErrorHandler deferred(mWriteErrorHandler);
    mBytesInFlight = 0;
    if (reached != buffer.end()) {
        // If 60000 of 100000 bytes were taken, 40000 stay in flight and the same buffer goes on
        // from there.
        mBytesInFlight = static_cast<int32_t>(std::min<ptrdiff_t>(buffer.end() - reached, INT32_MAX));
        mWriteStream->WriteSome(buffer, reached, [this](Buffer b, Buffer::const_iterator r) { WriteSomeContinuation(b, r); });
        WakeOwner();
        return;
    }
    if (!buffer.empty()) mSpareWriteBuffer = buffer;
    // The empty write of InitiateDisconnect has come through, and with it everything written
    // before, so the sending side can be shut.
    if (mZeroLengthWriteIssued) {
        ShutdownStreamForWriting();
        return;
    }
    if (mWriteBuffer.empty() && mDisconnectPending) {
        InitiateDisconnect();
        return;
    }
    if (!mWriteBuffer.empty()) {
        StartWriteStep();
        WakeOwner();
        return;
    }
    // No wake is needed: the queue has been empty since the step began, so CanWrite did not
    // change.
    mWriteInProgress = false;
}

// Only asks for the close and returns at once. Repeated calls change nothing; on a released stream
// it is an error.
DomainError CStreamCF::Disconnect()
{
    ScopedDeferredErrorHandler deferred(mWriteErrorHandler);
    if (mID == -1) return kStreamParameterError;
    if (!mDisconnectPending && !mDontDoDisconnect && !mZeroLengthWriteIssued) {
        if (!mWriteStream || !mConnected || mWriteInProgress) {
            // OpenContinuation or WriteSomeContinuation picks this up. Until then Write refuses
            // further bytes.
            mDisconnectPending = true;  // starts once open, or once the queued bytes are written
        } else {
            InitiateDisconnect();
        }
    }
    return DomainError();
}

void CStreamCF::InitiateDisconnect()
{
    ScopedDeferredErrorHandler deferred(mWriteErrorHandler);
    mDisconnectPending = false;
    // The flags are set before the write because WriteSomeContinuation tells the closing write
    // from an ordinary one by this flag.
    mZeroLengthWriteIssued = true;
    mDontDoDisconnect = true;
    mDisconnected = true;
    if (mWriteStream) {
        Buffer end;
        mWriteStream->WriteSome(end, end.begin(),
                                [this](Buffer b, Buffer::const_iterator r) { WriteSomeContinuation(b, r); });
    }
}

// Closes only the sending direction; the outstanding read goes on, so the peer's last bytes and
// its end of stream still arrive.
void CStreamCF::ShutdownStreamForWriting()
{
    if (mStreamPair) mStreamPair->ShutdownWrite();
}

// Goes straight to the socket, past the bytes waiting in the queue. A failure is returned but not
// kept in mResult, so the stream itself carries on.
DomainError CStreamCF::Interrupt()
{
    if (mSocket == 0) return kStreamParameterError;
    const int error = transport::SendTelnetInterrupt(mSocket);
    return error ? DomainError::FromErrno(error) : DomainError();
}

// Can be called repeatedly: on a released stream it only clears mResult. It does not wait for the
// graceful close it asks for. The session, the pinned certificate and the accepted peer address
// outlast it.
DomainError CStreamCF::Release()
{
    if (mID != -1) {
        Disconnect();
        mReadStream.reset();
        mWriteStream.reset();
        if (mStreamPair) {
            mStreamPair->Close();
            mStreamPair.reset();
        }
        // The watch and the channel go before the descriptors are closed, since the system may
        // hand the same numbers out again at once.
        RemoveSocketWatch();
        if (mSocket != 0) close(mSocket);
        if (mListeningSocket != 0) close(mListeningSocket);
        mSocket = mListeningSocket = 0;
        // Has to follow Disconnect, which may have set some of these flags.
        ClearConnectionState();
        mReceived.clear();
        mReadPaused = false;
        mWriteBuffer = Buffer();
        mSpareWriteBuffer = Buffer();
        mBytesInFlight = 0;
        mID = -1;
    }
    mResult = DomainError();
    return DomainError();
}

void CStreamCF::Dispose()
{
    Release();
    // A lookup for the owner is independent of the connection, so Release leaves it running and it
    // is dropped only here or in Init.
    mResolvingHost.Abandon();
    CStream::Dispose();
}

// Works once OpenStreamPair has made the adapters, either from there or later on an open
// connection, as the gateway streams do after their handshake.
DomainError CStreamCF::EnableSSL()
{
    if (!mWriteStream) return kStreamParameterError;
    ScopedDeferredErrorHandler deferred(mWriteErrorHandler);
    transport::TLSSettings settings;
    try {
        settings.versions = transport::TLSVersionRangeFromPreferences();
    } catch (...) {
        // Returned to the caller and not stored in mResult, so the connection itself is not marked
        // as failed.
        return DomainErrorFromCurrentException();
    }
    // Validation always checks a name: the one the user typed, else the host.
    const std::string& name = mHostnameToValidate.empty() ? mHostname : mHostnameToValidate;
    settings.validateCertificates = mValidateCerts;
    if (mValidateCerts) settings.peerName = name;
    if (mValidateCerts) settings.pinnedCertificate = mPinnedCertificate;
    // Sent even without validation, so that a server with several names can choose its
    // certificate.
    settings.serverName = name;
    settings.resume = mSSLPeerID;
    // The callback must not run before this call returns, because EnableSSLContinuation asserts
    // the flag set on the next line.
    if (!mWriteStream->SetProperty(settings, [this] { EnableSSLContinuation(); })) return kStreamParameterError;
    mSSLHandshakeInProgess = true;
    CancelOwnerWake();
    return DomainError();
}

void CStreamCF::EnableSSLContinuation()
{
    BOOST_ASSERT(mSSLHandshakeInProgess);
    mSSLHandshakeInProgess = false;
    // CanWrite refused during the handshake, so an owner with bytes to send is waiting for this
    // wake.
    WakeOwner();
}

bool CStreamCF::TLSCloseNotifyReceived() const
{
    return mStreamPair && mStreamPair->CloseNotifyReceived();
}

// Takes effect only if set before EnableSSL, which copies it into the settings.
void CStreamCF::SetSSLPeerID(transport::SSLPeerID peerID) { mSSLPeerID = std::move(peerID); }

DomainError CStreamCF::GetSSLPeerID(transport::SSLPeerID* peerID)
{
    if (!mStreamPair || !mStreamPair->TLSStarted()) return kStreamParameterError;
    *peerID = mStreamPair->Sessions();
    return DomainError();
}

std::string CStreamCF::GetSSLCertificate()
{
    std::vector<std::string> chain = GetSSLCertificateChain();
    return chain.empty() ? std::string() : chain.front();
}

std::vector<std::string> CStreamCF::GetSSLCertificateChain()
{
    return mStreamPair ? mStreamPair->PeerCertificates() : std::vector<std::string>();
}
