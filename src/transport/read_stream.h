// ReadStream: continuation-passing reads over a callback-driven byte stream.
// A reader starts Read(c); c runs with the buffer and the first byte it has
// not been shown, and returns how far it consumed. Bytes it leaves stay in
// the buffer for the next continuation. At the end of the stream the waiting
// continuation gets the buffer's end as its position.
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
        if (mCallingContinuation) {
            mContinuation = std::move(c);
            if (mDone) return;  // the end-delivery loop of EndEncountered runs it
            DeferContinuation();
            return;
        }
        if (mLeftover != mBuffer.size()) {
            mContinuation = std::move(c);
            CallContinuation();
            return;
        }
        mContinuation = std::move(c);
        DeferContinuation();
    }

protected:
    virtual void DeferContinuation() = 0;
    // After a continuation has run and its bytes left the buffer.
    virtual void BufferConsumed() {}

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
        const BufferIterator from = mDone ? mBuffer.end() : mBuffer.begin() + mLeftover;
        const BufferIterator consumed = c(mBuffer, from);
        mBuffer.erase(mBuffer.begin(), consumed);
        mLeftover = mBuffer.size();
        BufferConsumed();
    }
};
