#include "transport/received_bytes.h"

#include <algorithm>
#include <cstring>

namespace transport {

void ReceivedBytes::Add(const Buffer& buffer, Buffer::const_iterator from)
{
    const size_t count = static_cast<size_t>(buffer.end() - from);
    if (count == 0) return;
    mSize += count;
    if (count >= kKeptArrival) {
        mPieces.push_back(Piece{buffer, static_cast<size_t>(from - buffer.begin()), false});
        return;
    }
    AddCopy(from, count);
}

void ReceivedBytes::AddCopy(Buffer::const_iterator from, size_t count)
{
    if (mPieces.empty() || !mPieces.back().owned) mPieces.push_back(Piece{Buffer(), 0, true});
    Piece& last = mPieces.back();
    // The front is dropped when it is at least half the piece, so each byte
    // moves at most once more and the piece stays within twice what it holds.
    if (last.read > 0 && last.read >= last.bytes.size() / 2) {
        last.bytes.erase(last.bytes.begin(), last.bytes.begin() + last.read);
        last.read = 0;
    }
    last.bytes.append(from, count);
}

size_t ReceivedBytes::Take(unsigned char* destination, size_t count)
{
    size_t moved = 0;
    while (moved < count && !mPieces.empty()) {
        Piece& first = mPieces.front();
        const size_t n = std::min(count - moved, first.bytes.size() - first.read);
        std::memcpy(destination + moved, first.bytes.begin() + first.read, n);
        moved += n;
        first.read += n;
        if (first.read == first.bytes.size()) mPieces.pop_front();
    }
    mSize -= moved;
    return moved;
}

void ReceivedBytes::clear()
{
    mPieces.clear();
    mSize = 0;
}

}  // namespace transport
