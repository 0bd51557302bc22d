// The shared byte buffer beneath the streams keeps its storage across
// erases and appends: whatever the mix of appends, reads into the slack,
// bytes placed in reserved room, shrinks and erases, it holds exactly the
// bytes a plain string would.
#include "transport/shared_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Bytes = SharedBuffer<unsigned char>;

std::string Held(const Bytes& buffer)
{
    return std::string(buffer.begin(), buffer.end());
}

TEST(SharedBuffer, MatchesAStringThroughAppendsReadsIntoTheSlackAndErases)
{
    std::mt19937 random(37);
    constexpr size_t kChunk = 256 * 1024;
    // Sizes around the chunk and a few odd ones; a read fills the buffer up
    // to the chunk as a socket does.
    const size_t sizes[] = {0, 1, 2, 4095, 4096, 4097, kChunk - 1, kChunk, kChunk + 1, 100000};
    Bytes buffer;
    std::string model;
    unsigned char next = 0;
    auto bytes = [&](size_t count) {
        std::string made(count, '\0');
        for (char& byte : made) byte = char(next++ * 31 + 7);
        return made;
    };
    for (int round = 0; round < 2000; ++round) {
        switch (random() % 5) {
        case 4: {  // bytes placed in reserved room, then appended from there
            const std::string more = bytes(sizes[random() % std::size(sizes)]);
            unsigned char* room = buffer.reserve(more.size());
            ASSERT_EQ(room, buffer.data() + buffer.size());
            ASSERT_GE(buffer.room(), more.size());
            std::copy(more.begin(), more.end(), room);
            buffer.append(room, more.size());
            model += more;
            break;
        }
        case 0: {  // append
            const std::string more = bytes(sizes[random() % std::size(sizes)]);
            buffer.append(reinterpret_cast<const unsigned char*>(more.data()), more.size());
            model += more;
            break;
        }
        case 1: {  // a read into the room up to the chunk, taking part of it
            const size_t held = buffer.size();
            if (held >= kChunk) break;
            buffer.resize(kChunk);
            const size_t got = random() % (kChunk - held + 1);
            const std::string arrived = bytes(got);
            std::copy(arrived.begin(), arrived.end(), buffer.data() + held);
            buffer.resize(held + got);
            model += arrived;
            break;
        }
        case 2: {  // consume a front part, as a continuation does
            const size_t taken = model.empty() ? 0 : random() % (model.size() + 1);
            buffer.erase(buffer.begin(), buffer.begin() + taken);
            model.erase(0, taken);
            break;
        }
        default: {  // erase from the middle
            if (model.empty()) break;
            const size_t from = random() % model.size();
            const size_t to = from + random() % (model.size() - from + 1);
            buffer.erase(buffer.begin() + from, buffer.begin() + to);
            model.erase(from, to - from);
            break;
        }
        }
        ASSERT_EQ(buffer.size(), model.size()) << "round " << round;
        ASSERT_TRUE(Held(buffer) == model) << "round " << round;
        if (model.size() > 4 * kChunk) {  // keep the test quick
            buffer.erase(buffer.begin(), buffer.end());
            model.clear();
        }
    }
}

TEST(SharedBuffer, CopiesShareTheBytes)
{
    Bytes buffer;
    const std::string text = "abcdef";
    buffer.append(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    Bytes copy = buffer;
    buffer.erase(buffer.begin(), buffer.begin() + 2);
    EXPECT_EQ(Held(buffer), "cdef");
    EXPECT_EQ(copy.data(), buffer.data());
    EXPECT_EQ(std::string(copy.begin(), copy.begin() + 4), "cdef");
}

}  // namespace
