// ReceivedBytes: what a socket stream has received and its owner has not
// read yet, oldest first. A large arrival stays in the buffer it was read
// into, so its bytes are copied once, into the owner's buffer; small ones
// are copied together, so that a trickle of bytes holds little memory.
#pragma once

#include "transport/shared_buffer.h"

#include <cstddef>
#include <deque>

namespace transport {

class ReceivedBytes {
public:
    using Buffer = SharedBuffer<unsigned char>;
    // An arrival of at least this many bytes keeps its buffer.
    static constexpr size_t kKeptArrival = 64 * 1024;

    // Adds [from, buffer.end()). A buffer it keeps is never written here,
    // and its writer must not write it either while it is kept.
    void Add(const Buffer& buffer, Buffer::const_iterator from);
    // Moves up to `count` of the oldest bytes to `destination`; returns how
    // many it moved.
    size_t Take(unsigned char* destination, size_t count);
    size_t size() const { return mSize; }
    void clear();

private:
    struct Piece {
        Buffer bytes;
        size_t read = 0;     // the bytes before it have been taken
        bool owned = false;  // made here, so more small arrivals may join it
    };

    void AddCopy(Buffer::const_iterator from, size_t count);

    std::deque<Piece> mPieces;
    size_t mSize = 0;
};

}  // namespace transport
