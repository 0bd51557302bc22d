// SocketChannel: the system stream pair over one connected socket, with TLS
// when asked for. A read client and a write client get events on the main run
// loop, each event once until the client acts again: bytes available (while
// the reader has room), can accept bytes (after open, and after each write
// call), end of stream, error. The socket belongs to whoever made it: the
// channel never closes it.
#pragma once

#include "core/domain_error.h"
#include "platform/run_loop.h"
#include "transport/tls.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace transport {

class SocketChannel : public std::enable_shared_from_this<SocketChannel> {
public:
    enum class Event { openCompleted, hasBytesAvailable, canAcceptBytes, endEncountered, errorOccurred };
    using Client = std::function<void(Event)>;

    static std::shared_ptr<SocketChannel> Make(int socket);
    ~SocketChannel();
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;

    // Installs a client; its open-completed event follows on a later pass.
    void OpenRead(Client client);
    void OpenWrite(Client client);
    // Removes both clients and the run-loop watch, ends TLS without a word;
    // no event arrives afterwards.
    void Close();

    // Whether bytes-available events are wanted (the reader has room).
    void SetReadInterest(bool wanted);
    // From now on every read acknowledges at once what it took (a TCP
    // socket's TCP_QUICKACK, set again after each read).
    void AcknowledgeEachRead() { mAcknowledgeEachRead = true; }
    // Bytes read (> 0), or 0 when none now; an end or error event follows
    // when the stream has ended or failed.
    size_t Read(unsigned char* destination, size_t capacity);
    bool CanAcceptBytes() const;
    // Bytes accepted (> 0), or 0; a failure arrives as an error event.
    size_t Write(const unsigned char* source, size_t count);
    // Ends the write side: close_notify when TLS is on, sent once the
    // handshake is done and the socket takes it.
    void CloseWrite();
    // The socket's half-close, which its owner asks for after CloseWrite;
    // with TLS it waits until close_notify has gone out. A peer that sees the
    // end of the connection before close_notify counts the stream as cut
    // (and may drop the session that data connections resume).
    void ShutdownWrite();

    // Starts the client handshake; false when it cannot start. Until it
    // completes neither client gets events; then the write client gets can
    // accept bytes, or both an error event.
    bool StartTLS(const TLSSettings& settings);
    bool TLSStarted() const { return mTLS != nullptr; }
    // The holder of this connection's resumable sessions (empty before TLS):
    // its own, or the one of the session it resumed.
    SSLPeerID Sessions() const { return mSessions; }
    // The server's certificates, leaf first, DER-encoded.
    std::vector<std::string> PeerCertificates() const;

    // What the last error event of each side reported.
    DomainError ReadError() const { return mReadError; }
    DomainError WriteError() const { return mWriteError; }

    int NativeSocket() const { return mSocket; }
    // The peer ended its TLS stream with close_notify, rather than by simply
    // closing the connection (which reads as an end too).
    bool CloseNotifyReceived() const { return mCloseNotifyReceived; }

private:
    void SendCloseNotify();
    explicit SocketChannel(int socket);

    uint32_t WantedEvents() const;
    // keepIdleWritable: a registered writable interest stays while the
    // write side is open, even when no write waits.
    void UpdateWatch(bool keepIdleWritable = true);
    void HandleEvents(uint32_t events);
    void ContinueHandshake();
    void Fail(bool readSide, bool writeSide, DomainError error);
    void PostEvent(bool toReader, Event event);
    bool ReadActive() const;
    bool WriteActive() const;

    int mSocket;
    platform::RunLoop::WatchId mWatch = 0;
    uint32_t mWatchedEvents = 0;
    Client mReadClient;
    Client mWriteClient;
    bool mReadInterest = false;
    bool mAcknowledgeEachRead = false;
    bool mCloseNotifyReceived = false;
    bool mReadFinished = false;   // end or failure seen on the read side
    bool mWriteFinished = false;  // closed or failed
    bool mWriteArmed = false;     // a can-accept-bytes event is owed
    bool mCloseNotifyPending = false;  // close_notify is still to be sent
    bool mShutdownPending = false;     // the half-close waits for close_notify
    SSL* mTLS = nullptr;
    SSLPeerID mSessions;
    bool mHandshaking = false;
    uint32_t mHandshakeWants = 0;
    bool mReadWantsWrite = false;
    bool mWriteWantsRead = false;
    DomainError mReadError;
    DomainError mWriteError;
};

}  // namespace transport
