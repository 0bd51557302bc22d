/*
 * Checks the MD5 functions in three ways: against known message and digest pairs, against the
 * md5sum command on a large random buffer, and on a context that was never passed to MD5Init. The
 * first two go through one helper that starts the context, feeds it the message in random pieces
 * and returns the digest as hex, so a result must not depend on where the message is cut. The
 * random generators have fixed seeds.
 */
#include "core/md5.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

std::string Hex(const unsigned char digest[16])
{
    std::string text;
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        // Two digits with a leading zero for each byte, so 0x0c becomes "0c" and 16 bytes give 32
        // characters. The third char of the buffer holds the terminating null.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

std::string DigestInPieces(MD5Context& context, const std::string& message, std::mt19937& random)
{
    MD5Init(context);
    size_t offset = 0;
    while (offset < message.size()) {
        // A piece may be 0 bytes long, which tests an empty update too; the range covers pieces
        // below and above the 64-byte MD5 block.
        size_t piece = std::uniform_int_distribution<size_t>(0, 200)(random);
        piece = std::min(piece, message.size() - offset);
        MD5Update(context, reinterpret_cast<const unsigned char*>(message.data() + offset), uint32_t(piece));
        offset += piece;
    }
    unsigned char digest[16];
    MD5Final(digest, context);
    return Hex(digest);
}

}  // namespace

TEST(MD5, MeetsTheReferenceSuite)
{
    struct Case {
        const char* message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    std::mt19937 random(1321);
    MD5Context context;  // one context for all: each final step leaves it ready for the next message
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(DigestInPieces(context, c.message, random), c.digest);
    }
}

TEST(MD5, AgreesWithMd5sumOnDataFedInPieces)
{
    std::mt19937 random(42);
    std::string data(300000, '\0');
    for (char& byte : data) byte = char(random());
    const auto file = test_support::MakeScratchFolder() / "data.bin";
    test_support::WriteFile(file, data);
    const auto md5sum = test_support::RunCommand("md5sum '" + file.string() + "'");
    ASSERT_EQ(md5sum.status, 0);

    MD5Context context;
    // md5sum prints the digest before the file name, so its first 32 characters are the hex
    // digest.
    EXPECT_EQ(DigestInPieces(context, data, random), md5sum.output.substr(0, 32));
}

TEST(MD5, FreshContextNeedsNoInit)
{
    MD5Context context;
    MD5Update(context, reinterpret_cast<const unsigned char*>("abc"), 3);
    unsigned char digest[16];
    MD5Final(digest, context);
    EXPECT_EQ(Hex(digest), "900150983cd24fb0d6963f7d28e17f72");
}
