// WriteStream: continuation-passing writes over a callback-driven byte
// stream. Open(c) runs c once the stream is open; WriteSome(b, from, c) is one
// write step, and c learns how far it got; an empty buffer is the end of the
// data: the stream is closed once it is writable. Write(b, done) repeats
// steps until all of b is written.
#pragma once

#include "transport/shared_buffer.h"

#include <boost/assert.hpp>

#include <functional>
#include <utility>

// Runs writes as a chain of single steps over a stream that reports its readiness through
// callbacks. WriteSome parks the buffer, position and continuation; DrainSomeData passes them to
// the subclass's WriteImpl when the stream is writable, or else calls DeferContinuation and leaves
// them parked until StreamWritable or SetPropertyCompleted drains again. WriteCompleted clears the
// step before running its continuation, which may then start the next one. The stream must be open
// first, and one step is outstanding at a time.
template <class T>
class WriteStream {
public:
    using Buffer = SharedBuffer<T>;
    using BufferIterator = typename Buffer::const_iterator;
    using WriteSomeContinuation = std::function<void(Buffer, BufferIterator)>;
    using WriteImplContinuation = std::function<void(BufferIterator)>;
    using OpenContinuation = std::function<void()>;

    virtual ~WriteStream() = default;

    void Open(OpenContinuation c)
    {
        BOOST_ASSERT(!mOpen);
        BOOST_ASSERT(!mContinuation);
        mOpenContinuation = std::move(c);
        OpenImpl();
    }

    virtual void Write(Buffer b, std::function<void()> done)
    {
        WriteSome(b, b.begin(), WriteAll{this, std::move(done)});
    }

    // Unless b is empty, from must lie before its end: with nothing left to write and mDone unset,
    // DrainSomeData starts no step and c does not run. An empty b sets mDone, after which the
    // assertion refuses further steps.
    virtual void WriteSome(Buffer b, BufferIterator from, WriteSomeContinuation c)
    {
        BOOST_ASSERT(mOpen);
        BOOST_ASSERT(mBuffer.empty());
        BOOST_ASSERT(!mDone);
        mBuffer = b;
        mIterator = from;
        mContinuation = std::move(c);
        if (b.empty()) mDone = true;
        DrainSomeData();
    }

protected:
    virtual void WriteImpl(Buffer b, BufferIterator from, WriteImplContinuation c) = 0;
    virtual void OpenImpl() = 0;
    virtual void DeferContinuation() = 0;

    void StreamOpened()
    {
        mOpen = true;
        OpenContinuation c = std::move(mOpenContinuation);
        mOpenContinuation = nullptr;
        if (c) c();
    }

    void StreamWritable()
    {
        BOOST_ASSERT(!mWritable);
        mWritable = true;
        DrainSomeData();
    }

    void SetPropertyCompleted(bool writable)
    {
        std::function<void()> c = std::move(mSetPropertyContinuation);
        mSetPropertyContinuation = nullptr;
        if (c) c();
        // Unlike StreamWritable, this accepts a stream already marked writable. A step that c has
        // just started is drained here.
        if (writable && !mWritable) {
            mWritable = true;
            DrainSomeData();
        }
    }

    std::function<void()> mSetPropertyContinuation;
    bool mOpen = false;
    bool mDone = false;
    bool mWritable = false;
    Buffer mBuffer;
    BufferIterator mIterator = mBuffer.begin();
    WriteSomeContinuation mContinuation;
    OpenContinuation mOpenContinuation;

private:
    // Continues a Write step by step until the buffer's end.
    struct WriteAll {
        WriteStream* stream;
        std::function<void()> done;
        void operator()(Buffer buffer, BufferIterator reached) const
        {
            if (reached == buffer.end()) {
                done();
            } else {
                // If 4 of 10 elements were written, the next step starts at the fifth; the copy of
                // this object carries done along.
                stream->WriteSome(buffer, reached, *this);
            }
        }
    };

    void DrainSomeData()
    {
        const bool pending = mIterator != mBuffer.end();
        if (pending && mWritable) {
            BOOST_ASSERT(!mDone);
            // Cleared before the call, because one writable signal pays for one write and
            // StreamWritable asserts that the last signal was used up.
            mWritable = false;
            WriteImpl(mBuffer, mIterator, [this](BufferIterator reached) { WriteCompleted(reached); });
        } else if (!pending) {
            if (mDone && mWritable) {
                mWritable = false;
                WriteImpl(mBuffer, mBuffer.end(), [this](BufferIterator reached) { WriteCompleted(reached); });
            } else if (mDone) {
                DeferContinuation();
            }
        } else {
            BOOST_ASSERT(!mDone);
            DeferContinuation();
        }
    }

    void WriteCompleted(BufferIterator reached)
    {
        mIterator = reached;
        WriteSomeContinuation c = std::move(mContinuation);
        mContinuation = nullptr;
        Buffer written = mBuffer;
        // Emptied before c runs: WriteAll calls WriteSome from inside c, and that asserts an empty
        // mBuffer. The local copy still gives c its buffer.
        mBuffer = Buffer();
        mIterator = mBuffer.end();
        if (c) c(written, reached);
    }
};
