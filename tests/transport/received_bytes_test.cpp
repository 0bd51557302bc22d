// The bytes a socket stream holds for its owner come out whole and in
// order, whatever the mix of small and large arrivals and of read sizes;
// a large arrival keeps its buffer only until it has been read, and a small
// one never keeps it, so the writer may fill it again at once.
#include "transport/received_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using transport::ReceivedBytes;
using Bytes = ReceivedBytes::Buffer;

constexpr size_t kLarge = ReceivedBytes::kKeptArrival;

// An arrival of `count` new bytes after `skipped` bytes the reader had seen.
struct Arrival {
    Bytes buffer;
    Bytes::const_iterator from;
};

Arrival MakeArrival(size_t skipped, size_t count, unsigned& next, std::string& model)
{
    Arrival arrival;
    std::string bytes(skipped + count, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i < skipped ? 0xEE : (next++ * 7) % 251);
    model += bytes.substr(skipped);
    arrival.buffer.append(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    arrival.from = arrival.buffer.begin() + skipped;
    return arrival;
}

TEST(ReceivedBytes, ArrivalsOfEverySizeComeOutWholeAndInOrderThroughReadsOfEverySize)
{
    struct Case {
        const char* name;
        std::vector<size_t> arrivals;  // cycled with the reads, then drained
        std::vector<size_t> reads;
    };
    const Case cases[] = {
        {"small arrivals, reads smaller than them", {1, 100, 4096, 3}, {1, 7, 50}},
        {"small arrivals, reads spanning several", {10, 4000, 1, 60000}, {70000, 3}},
        {"large arrivals, half reads", {kLarge, 4 * kLarge}, {2 * kLarge}},
        {"large arrivals, reads spanning pieces", {kLarge, kLarge + 1, 3 * kLarge}, {5 * kLarge, 1}},
        {"mixed, a trickle between large ones", {kLarge - 1, kLarge, 1, 2, 4 * kLarge, 17}, {1000, 100000, 1}},
        {"nothing read until the end", {5, kLarge, 9, 2 * kLarge}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceivedBytes received;
        std::string model;
        std::string taken;
        unsigned next = 0;
        std::vector<unsigned char> room;
        auto take = [&](size_t count) {
            room.resize(count);
            const size_t moved = received.Take(room.data(), count);
            taken.append(room.begin(), room.begin() + static_cast<ptrdiff_t>(moved));
        };
        for (int round = 0; round < 12; ++round) {
            const size_t count = c.arrivals[round % c.arrivals.size()];
            Arrival arrival = MakeArrival(size_t(round % 3), count, next, model);
            received.Add(arrival.buffer, arrival.from);
            EXPECT_EQ(arrival.buffer.shared(), count >= kLarge) << "round " << round;
            take(c.reads[round % c.reads.size()]);
            ASSERT_EQ(received.size(), model.size() - taken.size()) << "round " << round;
        }
        while (received.size() > 0) take(c.reads.back() + 1);
        EXPECT_EQ(taken.size(), model.size());
        EXPECT_TRUE(taken == model);
        take(10);  // nothing left: nothing moves
        EXPECT_EQ(taken.size(), model.size());
    }
}

TEST(ReceivedBytes, AKeptBufferIsLetGoOnceItsBytesAreReadOrCleared)
{
    unsigned next = 0;
    std::string model;
    ReceivedBytes received;
    Arrival first = MakeArrival(0, kLarge, next, model);
    Arrival second = MakeArrival(0, 2 * kLarge, next, model);
    received.Add(first.buffer, first.from);
    received.Add(second.buffer, second.from);
    std::vector<unsigned char> room(kLarge + 1);
    ASSERT_EQ(received.Take(room.data(), kLarge - 1), kLarge - 1);
    EXPECT_TRUE(first.buffer.shared());  // one byte of it is still unread
    ASSERT_EQ(received.Take(room.data(), 2), 2u);
    EXPECT_FALSE(first.buffer.shared());
    EXPECT_TRUE(second.buffer.shared());
    received.clear();
    EXPECT_FALSE(second.buffer.shared());
    EXPECT_EQ(received.size(), 0u);
}

}  // namespace
