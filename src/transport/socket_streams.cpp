/*
 * Turns channel events into the steps of continuation-passing streams. A step records the current
 * error handler and user action; the event that answers it puts both back, calls the base class,
 * and hands whatever is thrown to that handler. The reader controls flow through its read
 * interest, the writer by passing on how far each write got. Both give the channel a callback
 * holding a bare this, so an adapter must live until the channel is closed.
 */
#include "transport/socket_streams.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "core/user_action.h"

#include <boost/assert.hpp>

#include <algorithm>

namespace transport {

using Event = SocketChannel::Event;

CFReadStream::CFReadStream(std::shared_ptr<SocketChannel> channel)
    : mCFStream(std::move(channel)), mUserAction(DefaultUserActionDescription())
{
}

void CFReadStream::DeferContinuation()
{
    // The client is installed on the first wait only; later waits just renew the handler and the
    // action.
    if (!mCallbackInstalled) {
        mCallbackInstalled = true;
        mCFStream->OpenRead([this](Event event) { ClientCallback(event); });
    }
    mErrorHandler = ErrorHandler::GetDeferred();
    mUserAction = CurrentUserAction();
    UpdateInterest();
}

void CFReadStream::BufferConsumed() { UpdateInterest(); }

// A buffer its reader no longer holds is written again with no allocation
// and no filling; the one just kept is remembered for a later turn.
CFReadStream::Buffer CFReadStream::StorageAfterHandOver(const Buffer& keptBuffer)
{
    Buffer storage;
    const auto free = std::find_if(mKeptBuffers.begin(), mKeptBuffers.end(), [](const Buffer& b) { return !b.shared(); });
    if (free != mKeptBuffers.end()) {
        // An unshared entry is held by this list alone. Erasing it before the resize leaves
        // storage as its one holder.
        storage = *free;
        mKeptBuffers.erase(free);
        storage.resize(0);
    }
    // Taking a free buffer leaves at most three entries, so the oldest is dropped only when all
    // four are still held elsewhere.
    if (mKeptBuffers.size() == kMostRemembered) mKeptBuffers.erase(mKeptBuffers.begin());
    mKeptBuffers.push_back(keptBuffer);
    return storage;
}

// Reading stops while the buffer holds a chunk nobody has taken, so a slow
// reader holds at most one chunk here.
void CFReadStream::UpdateInterest()
{
    mCFStream->SetReadInterest(mCallbackInstalled && !mDone && mBuffer.size() < kReadChunk);
}

void CFReadStream::ClientCallback(Event event)
{
    ScopedUserAction action(mUserAction);
    ScopedErrorHandler handler(mErrorHandler);
    try {
        switch (event) {
        case Event::openCompleted:
            break;
        case Event::hasBytesAvailable: {
            const size_t held = mBuffer.size();
            if (held >= kReadChunk) break;
            // The buffer is stretched for the read and cut back to what arrived: with 100000 bytes
            // held, up to 162144 more are asked for. A read of 0 restores the old size and
            // announces nothing.
            mBuffer.resize(kReadChunk);
            const size_t got = mCFStream->Read(mBuffer.data() + held, kReadChunk - held);
            mBuffer.resize(held + got);
            if (got > 0) DataAvailable();
            break;
        }
        case Event::endEncountered:
            EndEncountered();
            break;
        case Event::errorOccurred:
            ThrowWithBacktrace(NumericErrorFromDomainError(mCFStream->ReadError()));
        default:
            BOOST_ASSERT(false);
        }
    } catch (...) {
        HandleCurrentException();
    }
    UpdateInterest();
}

CFWriteStream::CFWriteStream(std::shared_ptr<SocketChannel> channel)
    : mCFStream(std::move(channel)), mUserAction(DefaultUserActionDescription())
{
}

bool CFWriteStream::SetProperty(const TLSSettings& settings, std::function<void()> continuation)
{
    // The handler is recorded before the handshake starts, so that a later handshake error reaches
    // this caller.
    DeferContinuation();
    if (!mCFStream->StartTLS(settings)) return false;
    mSetPropertyContinuation = std::move(continuation);
    return true;
}

void CFWriteStream::OpenImpl()
{
    DeferContinuation();
    mCFStream->OpenWrite([this](Event event) { ClientCallback(event); });
}

void CFWriteStream::DeferContinuation()
{
    mErrorHandler = ErrorHandler::GetDeferred();
    mUserAction = CurrentUserAction();
}

void CFWriteStream::WriteImpl(Buffer b, BufferIterator from, WriteImplContinuation c)
{
    // A failure of this step arrives later as an error event; it goes to
    // whoever asked for the step.
    DeferContinuation();
    if (from == b.end()) {
        mCFStream->CloseWrite();
        c(b.end());
        return;
    }
    BOOST_ASSERT(mCFStream->CanAcceptBytes());
    const size_t written = mCFStream->Write(from, static_cast<size_t>(b.end() - from));
    // If 600 of 1000 bytes are taken, the continuation gets from + 600. If none are, it is not
    // called.
    if (written > 0) c(from + written);
}

void CFWriteStream::ClientCallback(Event event)
{
    ScopedUserAction action(mUserAction);
    ScopedErrorHandler handler(mErrorHandler);
    try {
        switch (event) {
        case Event::openCompleted:
            StreamOpened();
            break;
        case Event::canAcceptBytes:
            // While a TLS continuation is pending, this event means that the handshake is done.
            // Otherwise it matters only to a stream not yet marked writable.
            if (mSetPropertyContinuation) {
                SetPropertyCompleted(true);
            } else if (!mWritable) {
                StreamWritable();
            }
            break;
        case Event::errorOccurred:
            ThrowWithBacktrace(NumericErrorFromDomainError(mCFStream->WriteError()));
        default:
            BOOST_ASSERT(false);
        }
    } catch (...) {
        HandleCurrentException();
    }
}

}  // namespace transport
