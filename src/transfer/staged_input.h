// The input of one decoder call: the bytes that waited in the record's
// buffer followed by the new chunk. When nothing waited, the chunk is read
// in place (no copy); what the decoder leaves unconsumed waits in the
// buffer for the next call.
#pragma once

#include "transfer/outlet.h"

#include <algorithm>
#include <cstdint>

class StagedInput {
public:
    StagedInput(OutletPtr& buffer, const uint8_t* bytes, int64_t length) : mBuffer(buffer)
    {
        if (buffer.Length() == 0) {
            mData = bytes;
            mLength = length;
        } else {
            mError = buffer.Append(bytes, length);
            mFromBuffer = true;
            mData = buffer.Data();
            mLength = buffer.Length();
        }
    }
    OSErr Error() const { return mError; }

    const uint8_t* Data() const { return mData + mPosition; }
    int64_t Available() const { return mLength - mPosition; }
    void Consume(int64_t n) { mPosition += std::min(n, Available()); }
    // Skips up to count bytes; returns how many.
    int64_t Skip(int64_t count)
    {
        const int64_t n = std::min(count, Available());
        mPosition += n;
        return n;
    }

    // Leaves the unconsumed bytes waiting in the buffer.
    OSErr Keep()
    {
        if (mFromBuffer) {
            mBuffer.Consume(mPosition);
            return 0;
        }
        return mBuffer.Append(mData + mPosition, Available());
    }
    // Forgets the unconsumed bytes too.
    void Drop()
    {
        if (mFromBuffer) mBuffer.Reset();
    }

private:
    OutletPtr& mBuffer;
    const uint8_t* mData = nullptr;
    int64_t mLength = 0;
    int64_t mPosition = 0;
    bool mFromBuffer = false;
    OSErr mError = 0;
};
