#include "transport/socket_channel.h"

#include "transport/socket_functions.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <sys/socket.h>

namespace transport {

namespace {

using platform::RunLoop;

uint32_t EventsWanted(int sslError)
{
    return sslError == SSL_ERROR_WANT_WRITE ? RunLoop::Writable : RunLoop::Readable;
}

}  // namespace

std::shared_ptr<SocketChannel> SocketChannel::Make(int socket)
{
    return std::shared_ptr<SocketChannel>(new SocketChannel(socket));
}

SocketChannel::SocketChannel(int socket) : mSocket(socket) {}

SocketChannel::~SocketChannel() { Close(); }

void SocketChannel::OpenRead(Client client)
{
    mReadClient = std::move(client);
    PostEvent(true, Event::openCompleted);
    UpdateWatch();
}

void SocketChannel::OpenWrite(Client client)
{
    mWriteClient = std::move(client);
    PostEvent(false, Event::openCompleted);
}

void SocketChannel::Close()
{
    mReadClient = nullptr;
    mWriteClient = nullptr;
    if (mWatch != 0) {
        RunLoop::Main().removeWatch(mWatch);
        mWatch = 0;
    }
    if (mTLS) {
        SSL_free(mTLS);
        mTLS = nullptr;
    }
}

bool SocketChannel::ReadActive() const { return mReadClient && mReadInterest && !mReadFinished && !mHandshaking; }

bool SocketChannel::WriteActive() const { return mWriteClient && mWriteArmed && !mWriteFinished && !mHandshaking; }

uint32_t SocketChannel::WantedEvents() const
{
    if (!mReadClient && !mWriteClient) return 0;
    if (mHandshaking) return mHandshakeWants;
    uint32_t events = 0;
    if (ReadActive()) events |= mReadWantsWrite ? RunLoop::Writable : RunLoop::Readable;
    if (WriteActive()) events |= mWriteWantsRead ? RunLoop::Readable : RunLoop::Writable;
    if (mCloseNotifyPending) events |= RunLoop::Writable;
    return events;
}

void SocketChannel::UpdateWatch(bool keepIdleWritable)
{
    uint32_t events = WantedEvents();
    // A write client told that it can write mostly writes again within the
    // same pass: the writable interest stays registered in between, so that
    // a stream of writes changes the watch not at all. Readiness that then
    // finds no write waiting takes the interest out (HandleEvents).
    if (keepIdleWritable && (mWatchedEvents & RunLoop::Writable) && mWriteClient && !mWriteFinished && !mHandshaking)
        events |= RunLoop::Writable;
    if (mWatch == 0) {
        if (events == 0) return;
        std::weak_ptr<SocketChannel> weak = weak_from_this();
        mWatch = RunLoop::Main().addWatch(mSocket, events, [weak](uint32_t ready) {
            if (auto self = weak.lock()) self->HandleEvents(ready);
        });
    } else if (events != mWatchedEvents) {
        RunLoop::Main().setWatchEvents(mWatch, events);
    }
    mWatchedEvents = events;
}

void SocketChannel::HandleEvents(uint32_t ready)
{
    if (mHandshaking) {
        ContinueHandshake();
        return;
    }
    const bool writableWanted = (WantedEvents() & RunLoop::Writable) != 0;
    if (mCloseNotifyPending && (ready & RunLoop::Writable)) SendCloseNotify();
    const bool readReady = ReadActive() && (ready & (mReadWantsWrite ? RunLoop::Writable : RunLoop::Readable));
    const bool writeReady = WriteActive() && (ready & (mWriteWantsRead ? RunLoop::Readable : RunLoop::Writable));
    if (readReady && mReadClient) mReadClient(Event::hasBytesAvailable);
    if (writeReady && WriteActive()) {
        mWriteArmed = false;
        mWriteClient(Event::canAcceptBytes);
    }
    // Writable readiness that nobody waited for: the interest kept after
    // the last write is given up until the client writes again.
    UpdateWatch(writableWanted || !(ready & RunLoop::Writable));
}

void SocketChannel::PostEvent(bool toReader, Event event)
{
    std::weak_ptr<SocketChannel> weak = weak_from_this();
    RunLoop::Main().post([weak, toReader, event] {
        auto self = weak.lock();
        if (!self) return;
        const Client& client = toReader ? self->mReadClient : self->mWriteClient;
        if (!client) return;
        // The first can-accept-bytes event follows the open.
        if (event == Event::openCompleted && !toReader) self->mWriteArmed = true;
        Client keep = client;  // the client may close the channel
        keep(event);
        self->UpdateWatch();
    });
}

void SocketChannel::Fail(bool readSide, bool writeSide, DomainError error)
{
    if (readSide && !mReadFinished) {
        mReadFinished = true;
        mReadError = error;
        PostEvent(true, Event::errorOccurred);
    }
    if (writeSide && !mWriteFinished) {
        mWriteFinished = true;
        mWriteError = error;
        PostEvent(false, Event::errorOccurred);
    }
    UpdateWatch();
}

void SocketChannel::SetReadInterest(bool wanted)
{
    if (wanted == mReadInterest) return;
    mReadInterest = wanted;
    // Bytes that TLS already decrypted raise no event on the socket.
    if (wanted && mTLS && !mHandshaking && SSL_has_pending(mTLS)) {
        std::weak_ptr<SocketChannel> weak = weak_from_this();
        RunLoop::Main().post([weak] {
            auto self = weak.lock();
            if (self && self->ReadActive()) {
                Client keep = self->mReadClient;
                keep(Event::hasBytesAvailable);
                self->UpdateWatch();
            }
        });
    }
    UpdateWatch();
}

size_t SocketChannel::Read(unsigned char* destination, size_t capacity)
{
    if (mReadFinished || mHandshaking || capacity == 0) return 0;
    if (!mTLS) {
        for (;;) {
            const ssize_t got = recv(mSocket, destination, capacity, 0);
            if (got > 0) {
                if (mAcknowledgeEachRead) AcknowledgeAtOnce(mSocket);
                return static_cast<size_t>(got);
            }
            if (got == 0) {
                mReadFinished = true;
                PostEvent(true, Event::endEncountered);
                return 0;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            Fail(true, false, DomainError::FromErrno(errno));
            return 0;
        }
    }
    // TLS records are at most 16 KB: read on until the room is filled or the
    // socket has nothing more, so little stays behind in OpenSSL's buffers.
    size_t total = 0;
    mReadWantsWrite = false;
    while (total < capacity) {
        size_t got = 0;
        ERR_clear_error();
        errno = 0;
        if (SSL_read_ex(mTLS, destination + total, capacity - total, &got) == 1) {
            total += got;
            continue;
        }
        const int savedErrno = errno;
        const int failure = SSL_get_error(mTLS, 0);
        if (failure == SSL_ERROR_WANT_READ) break;
        if (failure == SSL_ERROR_WANT_WRITE) {
            mReadWantsWrite = true;
            break;
        }
        if (failure == SSL_ERROR_ZERO_RETURN || IsUnexpectedEndOfTLS(failure)) {
            // Both end the stream; only close_notify vouches that nothing of
            // it was lost, which the owner asks before trusting the end.
            mCloseNotifyReceived =
                failure == SSL_ERROR_ZERO_RETURN && (SSL_get_shutdown(mTLS) & SSL_RECEIVED_SHUTDOWN) != 0;
            ERR_clear_error();
            mReadFinished = true;
            PostEvent(true, Event::endEncountered);
            break;
        }
        Fail(true, false, TLSErrorFromFailure(mTLS, failure, savedErrno));
        break;
    }
    if (total > 0 && mAcknowledgeEachRead) AcknowledgeAtOnce(mSocket);
    UpdateWatch();
    return total;
}

bool SocketChannel::CanAcceptBytes() const { return mWriteClient && !mWriteFinished && !mHandshaking; }

size_t SocketChannel::Write(const unsigned char* source, size_t count)
{
    if (!CanAcceptBytes() || count == 0) return 0;
    size_t written = 0;
    if (!mTLS) {
        for (;;) {
            const ssize_t sent = send(mSocket, source, count, MSG_NOSIGNAL);
            if (sent >= 0) {
                written = static_cast<size_t>(sent);
                break;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                Fail(false, true, DomainError::FromErrno(errno));
                return 0;
            }
            break;
        }
    } else {
        // Each call sends one record (partial writes are on): records of
        // the largest size follow one another until the socket is full, so
        // that a large write waits for no event between its records. A
        // record the socket took only in part stays in OpenSSL's buffer;
        // its bytes are not counted, and the next call offers them again.
        mWriteWantsRead = false;
        while (written < count) {
            ERR_clear_error();
            errno = 0;
            size_t sent = 0;
            if (SSL_write_ex(mTLS, source + written, count - written, &sent) == 1) {
                written += sent;
                continue;
            }
            const int savedErrno = errno;
            const int failure = SSL_get_error(mTLS, 0);
            if (failure == SSL_ERROR_WANT_READ) {
                mWriteWantsRead = true;
            } else if (failure != SSL_ERROR_WANT_WRITE) {
                Fail(false, true, TLSErrorFromFailure(mTLS, failure, savedErrno));
                return 0;
            }
            break;
        }
    }
    mWriteArmed = true;
    UpdateWatch();
    return written;
}

void SocketChannel::CloseWrite()
{
    if (mWriteFinished) return;
    mWriteFinished = true;
    mCloseNotifyPending = mTLS != nullptr;
    SendCloseNotify();
    UpdateWatch();
}

void SocketChannel::SendCloseNotify()
{
    if (!mCloseNotifyPending || mHandshaking) return;  // the handshake's end comes back here
    if (mTLS && SSL_is_init_finished(mTLS)) {
        ERR_clear_error();
        // Sends close_notify; the peer's answer is read as the end.
        const int sent = SSL_shutdown(mTLS);
        const int failure = sent < 0 ? SSL_get_error(mTLS, sent) : SSL_ERROR_NONE;
        ERR_clear_error();
        if (failure == SSL_ERROR_WANT_WRITE || failure == SSL_ERROR_WANT_READ) return;  // again when writable
    }
    mCloseNotifyPending = false;
    if (mShutdownPending) {
        mShutdownPending = false;
        shutdown(mSocket, SHUT_WR);
    }
}

void SocketChannel::ShutdownWrite()
{
    if (mCloseNotifyPending) {
        mShutdownPending = true;
        return;
    }
    shutdown(mSocket, SHUT_WR);
}

bool SocketChannel::StartTLS(const TLSSettings& settings)
{
    if (mTLS || mWriteFinished) return false;
    // A connection that resumes a session hands its own new sessions to the
    // same holder: TLS 1.3 tickets are good for one resumption only, so the
    // next connection resumes the ticket this one was given.
    mSessions = settings.resume ? settings.resume : std::make_shared<TLSSession>();
    mTLS = NewTLSConnection(mSocket, settings, mSessions.get());
    if (!mTLS) return false;
    mHandshaking = true;
    mHandshakeWants = RunLoop::Writable;
    UpdateWatch();
    return true;
}

void SocketChannel::ContinueHandshake()
{
    ERR_clear_error();
    errno = 0;
    const int done = SSL_do_handshake(mTLS);
    if (done == 1) {
        mHandshaking = false;
        mWriteArmed = true;
        SendCloseNotify();  // a close asked for during the handshake
        UpdateWatch();
        return;
    }
    const int savedErrno = errno;
    const int failure = SSL_get_error(mTLS, done);
    if (failure == SSL_ERROR_WANT_READ || failure == SSL_ERROR_WANT_WRITE) {
        mHandshakeWants = EventsWanted(failure);
        UpdateWatch();
        return;
    }
    mHandshaking = false;
    const DomainError error = TLSErrorFromFailure(mTLS, failure, savedErrno);
    Fail(true, true, error);
}

std::vector<std::string> SocketChannel::PeerCertificates() const
{
    std::vector<std::string> certificates;
    if (!mTLS) return certificates;
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(mTLS);
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
        unsigned char* der = nullptr;
        const int length = i2d_X509(sk_X509_value(chain, i), &der);
        if (length <= 0) continue;
        certificates.emplace_back(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
    }
    return certificates;
}

}  // namespace transport
