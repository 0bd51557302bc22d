/*
 * Checks that decoding restores text scrambled by UnscrambleLegacyPassword, in the same buffer and
 * at the same length.
 */
#include "system/text_utilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LegacyPassword, DecodingInPlaceUndoesTheScrambleAndKeepsTheLength)
{
    for (const std::string& plain : {std::string("hunter2"), std::string("caf\xC3\xA9 pass"), std::string(200, 'x')}) {
        SCOPED_TRACE(plain);
        std::string buffer = UnscrambleLegacyPassword(plain);
        ASSERT_EQ(buffer.size(), plain.size());
        ASSERT_NE(buffer, plain);
        ASSERT_EQ(buffer.find('\0'), std::string::npos) << "the scrambled form must stay a C string here";
        EXPECT_EQ(legacyDecodeInPlace(buffer.data()), 0);
        EXPECT_EQ(buffer, plain);
    }
    // Decoding works in place, so it needs a writable array; with only the terminator there is
    // nothing to change.
    char empty[] = "";
    EXPECT_EQ(legacyDecodeInPlace(empty), 0);
}

}  // namespace
