/*
 * OutletPtr is checked as a byte queue that is filled at the back and emptied from the front, and
 * RLE90State as a decoder that appends to such a queue. Both can be written to a string and read
 * back at an offset that moves past what was read.
 */
#include "transfer/outlet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Contents(const OutletPtr& buffer)
{
    // The length is passed explicitly, so zero bytes in the buffer are kept.
    return std::string(reinterpret_cast<const char*>(buffer.Data()), size_t(buffer.Length()));
}

TEST(OutletPtr, GrowsByWholeBlocksAndConsumesFromTheFront)
{
    OutletPtr buffer;
    ASSERT_EQ(buffer.Append("0123456789", 10), 0);
    // 10 bytes needed plus 2048 spare; the next append of 2048 fills this exactly.
    EXPECT_EQ(buffer.Capacity(), 2058);
    const std::string more(2048, 'm');
    ASSERT_EQ(buffer.Append(more.data(), 2048), 0);
    EXPECT_EQ(buffer.Capacity(), 2058) << "the second append fits the first block";
    buffer.Consume(4);
    EXPECT_EQ(Contents(buffer).substr(0, 6), "456789");
    // 2054 bytes remain after the Consume, so cutting 5000 empties the buffer and returns the
    // shortfall, -2946.
    EXPECT_EQ(buffer.Truncate(5000), 2054 - 5000);
    EXPECT_EQ(buffer.Length(), 0);
    ASSERT_EQ(buffer.Append("abc", 3), 0);
    buffer.Consume(10);
    EXPECT_EQ(buffer.Length(), 0);
}

TEST(OutletPtr, SavedBlocksRoundTripAndShortOnesAreRefused)
{
    OutletPtr buffer;
    buffer.Append("payload", 7);
    std::string handle;
    buffer.SaveToHandle(handle);
    EXPECT_EQ(handle.substr(0, 4), "1PTO");
    OutletPtr restored;
    size_t offset = 0;
    ASSERT_EQ(restored.RestoreFromHandle(handle, offset), 0);
    EXPECT_EQ(offset, handle.size());
    EXPECT_EQ(Contents(restored), "payload");
    offset = 0;
    EXPECT_EQ(restored.RestoreFromHandle(handle.substr(0, handle.size() - 1), offset), -50);
    // A refused block leaves the offset where it was.
    EXPECT_EQ(offset, 0u);
}

TEST(RLE90State, RunsAndLiteralMarkersDecodeTheSameAcrossCalls)
{
    // 'A' repeated 5 times, a literal 0x90, then 'B'.
    const std::string encoded("A\x90\x05\x90\x00" "B", 6);
    // The literal is split before B, which is a hex digit and would otherwise join the escape. The
    // count 5 includes the A already written.
    const std::string expected("AAAAA\x90" "B", 7);
    // A split at 1 separates A from its run, and a split at 2 separates the marker from its count,
    // so both must live in the saved state.
    for (size_t split = 0; split <= encoded.size(); ++split) {
        SCOPED_TRACE(split);
        RLE90State state;
        OutletPtr out;
        const auto* bytes = reinterpret_cast<const uint8_t*>(encoded.data());
        ASSERT_EQ(state.Decode(bytes, int64_t(split), out), 0);
        // The state is saved and restored between the two calls.
        std::string handle;
        state.Save(handle);
        EXPECT_EQ(handle.substr(0, 4), "1ELR");
        RLE90State resumed;
        size_t offset = 0;
        ASSERT_EQ(resumed.Restore(handle, offset), 0);
        ASSERT_EQ(resumed.Decode(bytes + split, int64_t(encoded.size() - split), out), 0);
        EXPECT_EQ(Contents(out), expected);
    }
}

}  // namespace
