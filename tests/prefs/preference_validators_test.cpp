/*
 * Checks the preference validators by binding them to bounds or candidates and calling the result
 * through a boost::function of a preference's value type. A value passes first into that argument
 * type and then into the validator's template type, and the sixteen-bit cases turn on the second
 * conversion. The tests share no state.
 */
#include "prefs/preference_validators.h"
#include "prefs/rect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace boost::placeholders;

TEST(PreferenceValidators, RangesIncludeBothBoundsAndCandidatesAreExact)
{
    boost::function<bool(short)> range = boost::bind(InRange<short>, _1, 0, 32767);
    EXPECT_TRUE(range(0));
    EXPECT_TRUE(range(32767));
    EXPECT_FALSE(range(-1));
    boost::function<bool(short)> oneOf = boost::bind(IsOneOf<short>, _1, 1, 2, 3);
    EXPECT_FALSE(oneOf(0));
    EXPECT_TRUE(oneOf(2));
    EXPECT_FALSE(oneOf(4));
    boost::function<bool(int)> eight = boost::bind(IsOneOf<int>, _1, 1, 2, 3, 4, 5, 6, 7, 8);
    for (int value = 0; value <= 9; ++value) EXPECT_EQ(eight(value), value >= 1 && value <= 8) << value;
    boost::function<bool(unsigned int)> codes = boost::bind(IsOneOf<unsigned int>, _1, 0x54455854u, 0x3F3F3F3Fu);
    EXPECT_TRUE(codes(0x3F3F3F3Fu));
    EXPECT_FALSE(codes(0));
}

TEST(PreferenceValidators, AShortValidatorComparesSixteenBits)
{
    // Constants written wider are cut to 16 bits; an unsigned short value is
    // compared by its 16 bits.
    boost::function<bool(unsigned short)> ports = boost::bind(IsOneOf<short>, _1, 21, 65535, 70000);
    // As a short, 65535 becomes -1 on both sides of the comparison, and 70000 is cut to 70000 -
    // 65536 = 4464, so both still match.
    EXPECT_TRUE(ports(65535));
    EXPECT_TRUE(ports(70000 - 65536));
    EXPECT_FALSE(ports(22));
    boost::function<bool(unsigned short)> range = boost::bind(InRange<short>, _1, 0, 32767);
    // 40000 - 65536 = -25536, which lies below the lower bound of 0.
    EXPECT_FALSE(range(40000)) << "40000 is negative as 16 bits";
}

TEST(PreferenceValidators, AlwaysValidAcceptsEveryValueAndTheEncodingValidatorOnlyOfferedOnes)
{
    // No placeholder is bound, so boost::bind drops the argument and AlwaysValid serves text and
    // frames alike.
    boost::function<bool(std::string)> text = boost::bind(AlwaysValid);
    EXPECT_TRUE(text(""));
    boost::function<bool(Rect)> frame = boost::bind(AlwaysValid);
    EXPECT_TRUE(frame(Rect{}));
    boost::function<bool(unsigned int)> encoding = boost::bind(Utilities::IsAvailableTextEncoding, _1);
    EXPECT_TRUE(encoding(0x0201));
    EXPECT_FALSE(encoding(0x0100));
}

}  // namespace
