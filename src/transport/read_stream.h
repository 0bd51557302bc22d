// ReadStream: continuation-passing reads over a callback-driven byte stream.
// A reader starts Read(c); c runs with the buffer and the first byte it has
// not been shown, and returns how far it consumed. Bytes it leaves stay in
// the buffer for the next continuation. At the end of the stream, once every
// byte has been shown, the waiting continuation gets the buffer's end as its
// position. A continuation may keep the buffer it was shown (a copy of it):
// the stream then leaves that storage alone and goes on in other storage,
// into which the bytes the continuation left move.
#pragma once

#include "transport/shared_buffer.h"

#include <boost/assert.hpp>

#include <functional>
#include <utility>

template <class T>
class ReadStream {
public:
    using Buffer = SharedBuffer<T>;
    using BufferIterator = typename Buffer::const_iterator;
    using Continuation = std::function<BufferIterator(Buffer, BufferIterator)>;

    virtual ~ReadStream() = default;

    void Read(Continuation c)
    {
        BOOST_ASSERT(!mContinuation);
        mContinuation = std::move(c);
        if (mCallingContinuation) {
            if (mDone) return;  // the delivery loop that runs the caller runs it
            DeferContinuation();
            return;
        }
        // Bytes not yet shown, or an ended stream, which sends no more
        // events: the continuation runs now.
        if (mDone) {
            while (mContinuation) CallContinuation();
            return;
        }
        if (mLeftover != mBuffer.size()) {
            CallContinuation();
            return;
        }
        DeferContinuation();
    }

protected:
    virtual void DeferContinuation() = 0;
    // After a continuation has run and its bytes left the buffer.
    virtual void BufferConsumed() {}
    // Empty storage that nobody else holds, to go on in once a continuation
    // has kept `keptBuffer`.
    virtual Buffer StorageAfterHandOver(const Buffer& keptBuffer)
    {
        (void)keptBuffer;
        return Buffer();
    }

    // After the subclass appended bytes to mBuffer.
    void DataAvailable()
    {
        BOOST_ASSERT(!mDone);
        BOOST_ASSERT(!mCallingContinuation);
        BOOST_ASSERT(mLeftover != mBuffer.size());
        if (mContinuation) CallContinuation();
    }

    void EndEncountered()
    {
        BOOST_ASSERT(!mDone);
        BOOST_ASSERT(!mCallingContinuation);
        mDone = true;
        while (mContinuation) CallContinuation();
    }

    Buffer mBuffer;
    bool mDone = false;
    Continuation mContinuation;
    bool mCallingContinuation = false;
    size_t mLeftover = 0;

private:
    void CallContinuation()
    {
        struct Restore {
            bool& flag;
            bool saved;
            ~Restore() { flag = saved; }
        } restore{mCallingContinuation, mCallingContinuation};
        mCallingContinuation = true;
        Continuation c = std::move(mContinuation);
        mContinuation = nullptr;
        // Bytes that arrived while nobody read are shown before the end is.
        const bool unseen = mLeftover != mBuffer.size();
        const BufferIterator from = mDone && !unseen ? mBuffer.end() : mBuffer.begin() + mLeftover;
        const BufferIterator consumed = c(mBuffer, from);
        if (mBuffer.shared()) {
            const Buffer kept = mBuffer;
            mBuffer = StorageAfterHandOver(kept);
            BOOST_ASSERT(mBuffer.empty() && !mBuffer.shared());
            mBuffer.append(consumed, static_cast<size_t>(kept.end() - consumed));
        } else {
            mBuffer.erase(mBuffer.begin(), consumed);
        }
        mLeftover = mBuffer.size();
        BufferConsumed();
    }
};
