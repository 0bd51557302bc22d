// Transfer buffer sizes, whole-block writing and reading, and the comparison
// of two files' data.
#include "system/fork_io.h"

#include "system/fork.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int64_t kSmallestTransferBuffer = 4096;
constexpr int64_t kLargestTransferBuffer = 0x400000;
constexpr size_t kComparisonChunk = 0x20000;

uint64_t WholeBlocks(uint64_t count)
{
    return count / kForkBlockSize * kForkBlockSize;
}

}  // namespace

int64_t ioBufferSize(uint32_t requestedSize, int64_t limit)
{
    // Rounding up in 32 bits: a request within 511 bytes of 4 GiB wraps to a
    // small size, which the floor below then lifts.
    uint32_t size = (requestedSize + 511u) & ~511u;
    if (size < 4097) size = kSmallestTransferBuffer;
    int64_t result = size;
    if (limit != 0 && result > limit) {
        result = static_cast<uint32_t>(limit) & ~511u;
    }
    return std::min(result, kLargestTransferBuffer);
}

OSErr writeForkBuffered(FSIORefNum refNum, uint16_t& fillCount, char* stagingBuffer, uint64_t& count,
                        const void* data, bool flush)
{
    // A failed write may leave a whole block staged; more than that is no
    // state this function left.
    if (fillCount > kForkBlockSize) return -50;  // paramErr
    const auto* bytes = static_cast<const char*>(data);
    uint64_t remaining = count;
    uint64_t taken = 0;

    // Top up the staged block first, and write it once it is whole (or the
    // file ends here).
    if (fillCount > 0) {
        const uint64_t topUp = std::min<uint64_t>(kForkBlockSize - fillCount, remaining);
        if (topUp > 0) std::memcpy(stagingBuffer + fillCount, bytes, topUp);
        fillCount = static_cast<uint16_t>(fillCount + topUp);
        bytes += topUp;
        remaining -= topUp;
        taken += topUp;
        if (fillCount == kForkBlockSize || flush) {
            uint64_t written = fillCount;
            const OSErr status = writeFork(refNum, written, stagingBuffer);
            // What reached the fork leaves the staging buffer; the rest stays
            // staged, so nothing is lost and nothing is written twice.
            std::memmove(stagingBuffer, stagingBuffer + written, fillCount - written);
            fillCount = static_cast<uint16_t>(fillCount - written);
            if (status != 0) {
                count = taken;
                return status;
            }
        }
    }

    // While bytes are still staged, everything offered went into the staging
    // buffer: what follows only runs once it is empty.
    if (fillCount == 0) {
        const uint64_t direct = flush ? remaining : WholeBlocks(remaining);
        if (direct > 0) {
            uint64_t written = direct;
            const OSErr status = writeFork(refNum, written, bytes);
            taken += written;
            bytes += written;
            remaining -= written;
            if (status != 0) {
                count = taken;
                return status;
            }
        }
        // Fewer than 512 bytes are left without flush, none with it.
        if (remaining > 0) std::memcpy(stagingBuffer, bytes, remaining);
        fillCount = static_cast<uint16_t>(remaining);
        taken += remaining;
    }
    count = taken;
    return 0;
}

OSErr readForkBlocks(FSIORefNum refNum, uint64_t& count, void* buffer, bool exact)
{
    if (count > kForkBlockSize && !exact) count = WholeBlocks(count);
    return readFork(refNum, count, buffer);
}

bool sameFileContents(Utilities::FileRef first, Utilities::FileRef second)
{
    Utilities::Fork firstFork(Utilities::fsRdPerm, false, first);
    Utilities::Fork secondFork(Utilities::fsRdPerm, false, second);
    int64_t remaining = firstFork.Size();
    if (remaining != secondFork.Size()) return false;
    auto firstChunk = std::make_unique<char[]>(kComparisonChunk);
    auto secondChunk = std::make_unique<char[]>(kComparisonChunk);
    while (remaining > 0) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(remaining, kComparisonChunk));
        firstFork.Read(firstChunk.get(), chunk);
        secondFork.Read(secondChunk.get(), chunk);
        if (std::memcmp(firstChunk.get(), secondChunk.get(), chunk) != 0) return false;
        remaining -= static_cast<int64_t>(chunk);
    }
    return true;
}
