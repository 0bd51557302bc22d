/*
 * Checks Base64 encoding and decoding against known texts, the base64 command and random bytes,
 * and checks how bad input and short buffers are refused. The tests mostly go through Encode and
 * Decode: Encode gives the encoder exactly the room Base64EncodedLength asks for, and Decode looks
 * for writes past the capacity on every call.
 */
#include "core/base64.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes)
{
    std::string text(Base64EncodedLength(bytes.size()), '\0');
    size_t length = 0;
    EXPECT_EQ(Base64Encode(bytes.data(), bytes.size(), text.size(), text.data(), &length), 0);
    text.resize(length);
    return text;
}

// The decoded bytes, written into a buffer with guard bytes after capacity.
int32_t Decode(const std::string& text, size_t capacity, std::string& bytes)
{
    std::vector<char> buffer(capacity + 8, '#');
    // Starts at a value other than zero, so the empty result expected after a failure shows that
    // Base64Decode itself set the length to 0.
    size_t length = 99;
    const int32_t status = Base64Decode(text.data(), text.size(), buffer.data(), capacity, &length);
    for (size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past capacity";
    bytes.assign(buffer.data(), length);
    return status;
}

std::string RandomBytes(std::mt19937& random, size_t count)
{
    std::string bytes(count, '\0');
    // The cast keeps the low eight bits. With a fixed seed the generator gives the same bytes on
    // every run.
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

}  // namespace

TEST(Base64, EncodesGroupsWithPadding)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The last row needs its explicit length, or the string would end before the zero byte. Its
    // bits, ff fe 00, split into 63, 63, 56 and 0, which are "//4A".
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Encode(c.bytes), c.text);
        std::string decoded;
        // The capacity is exactly the decoded size, so "Zg==" has to fit into one byte.
        EXPECT_EQ(Decode(c.text, c.bytes.size(), decoded), 0);
        EXPECT_EQ(decoded, c.bytes);
    }
}

TEST(Base64, EncodingRefusesTooSmallRoom)
{
    const std::string sixteen(16, 'x');
    char text[24];
    size_t length = 0;
    EXPECT_EQ(Base64Encode(sixteen.data(), 16, 24, text, &length), 0);
    EXPECT_EQ(length, 24u);
    // A refused call must leave the caller's length alone, so 7 has to survive.
    length = 7;
    EXPECT_EQ(Base64Encode(sixteen.data(), 16, 23, text, &length), kBase64BufferTooSmall);
    EXPECT_EQ(length, 7u);
}

TEST(Base64, AgreesWithTheBase64Tool)
{
    std::mt19937 random(4648);
    const auto folder = test_support::MakeScratchFolder();
    // Sizes 1, 2 and 3 cover both kinds of padding and none.
    for (size_t size : {1u, 2u, 3u, 57u, 1000u, 4099u}) {
        SCOPED_TRACE(size);
        const std::string bytes = RandomBytes(random, size);
        const auto file = folder / "bytes.bin";
        test_support::WriteFile(file, bytes);
        // Without -w0 the tool breaks its lines, and Decode rejects white space.
        const auto tool = test_support::RunCommand("base64 -w0 '" + file.string() + "'");
        ASSERT_EQ(tool.status, 0);
        EXPECT_EQ(Encode(bytes), tool.output);

        std::string decoded;
        ASSERT_EQ(Decode(tool.output, size, decoded), 0);
        EXPECT_EQ(decoded, bytes);
    }
}

TEST(Base64, DecodingRejectsMalformedInput)
{
    const std::string cases[] = {
        "Zm9v\n",                    // white space
        "Zm 9v",                     //
        "Zm9*",                      // outside the alphabet
        "Zm9v-A==",                  // the URL-safe alphabet is another alphabet
        "Zm9",                       // not a whole group
        "Zg",                        // padding missing
        "Z",                         //
        "Zg=a",                      // '=' before the end
        "Z===",                      //
        "====",                      //
        "Zg==Zg==",                  // a pad character in the middle
        std::string("Zm9v\0AAA", 8),  // an embedded NUL
    };
    for (const std::string& input : cases) {
        SCOPED_TRACE(input);
        std::string decoded;
        // Room for 64 bytes is ample, so the status can only come from the input. Even a valid
        // first group, as in "Zm9v-A==", must not be reported as decoded.
        EXPECT_EQ(Decode(input, 64, decoded), kBase64MalformedInput);
        EXPECT_TRUE(decoded.empty());
    }
}

TEST(Base64, DecodingNeverWritesPastCapacity)
{
    std::string decoded;
    // Six bytes do not fit into five. Below, "Zm9vYg==" fits into four, because padding does not
    // count towards the room needed.
    EXPECT_EQ(Decode("Zm9vYmFy", 5, decoded), kBase64BufferTooSmall);
    EXPECT_TRUE(decoded.empty());
    EXPECT_EQ(Decode("Zm9vYg==", 3, decoded), kBase64BufferTooSmall);
    EXPECT_EQ(Decode("Zm9vYg==", 4, decoded), 0);
    EXPECT_EQ(decoded, "foob");
}

TEST(Base64, RoundTripsEveryLength)
{
    std::mt19937 random(2228);
    // At size 0 the decoder has no capacity at all, and the buffer is nothing but guard bytes.
    for (size_t size = 0; size < 70; ++size) {
        SCOPED_TRACE(size);
        const std::string bytes = RandomBytes(random, size);
        std::string decoded;
        ASSERT_EQ(Decode(Encode(bytes), size, decoded), 0);
        EXPECT_EQ(decoded, bytes);
    }
}
