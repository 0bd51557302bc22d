// CFReadStream and CFWriteStream: the continuation-passing read and write
// streams over the two sides of a SocketChannel, driven by its events on the
// main run loop. Each event runs under the error handler and user action
// that were current when the step waiting for it was set up, so a failure
// (an error event is thrown as a NumericError) reaches whoever started it.
// Destroying an adapter leaves the channel alone: closing it is the owner's.
// A reader may keep the read buffer it is shown; the read adapter then reads
// into other storage, and uses a kept buffer again once its reader has let
// go of it.
#pragma once

#include "core/deferred_text.h"
#include "core/error_handler.h"
#include "transport/read_stream.h"
#include "transport/socket_channel.h"
#include "transport/write_stream.h"

#include <memory>
#include <string>
#include <vector>

namespace transport {

class CFReadStream : public ReadStream<unsigned char> {
public:
    // What one bytes-available event may hold in the buffer at most.
    static constexpr size_t kReadChunk = 256 * 1024;

    explicit CFReadStream(std::shared_ptr<SocketChannel> channel);

protected:
    void DeferContinuation() override;
    void BufferConsumed() override;
    Buffer StorageAfterHandOver(const Buffer& keptBuffer) override;

private:
    // Kept buffers remembered for use again; older ones are let go.
    static constexpr size_t kMostRemembered = 4;

    void ClientCallback(SocketChannel::Event event);
    void UpdateInterest();

    std::shared_ptr<SocketChannel> mCFStream;
    ErrorHandler mErrorHandler;
    DeferredText mUserAction;
    bool mCallbackInstalled = false;
    std::vector<Buffer> mKeptBuffers;  // oldest first
};

class CFWriteStream : public WriteStream<unsigned char> {
public:
    explicit CFWriteStream(std::shared_ptr<SocketChannel> channel);

    // Starts TLS with the settings; the continuation runs once the handshake
    // has completed, and the stream is then writable. False, without the
    // continuation, when TLS cannot start.
    bool SetProperty(const TLSSettings& settings, std::function<void()> continuation);

protected:
    void WriteImpl(Buffer b, BufferIterator from, WriteImplContinuation c) override;
    void OpenImpl() override;
    void DeferContinuation() override;

private:
    void ClientCallback(SocketChannel::Event event);

    std::shared_ptr<SocketChannel> mCFStream;
    ErrorHandler mErrorHandler;
    DeferredText mUserAction;
};

}  // namespace transport
