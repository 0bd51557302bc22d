/*
 * Checks the list type that holds candidate encodings, the table of offered encodings, and the
 * test for whether an encoding can be used. Lists drop repeats while keeping order, and comparison
 * with a single encoding works on what is left. Availability needs both a row in the table and a
 * working converter.
 */
#include "core/text_encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace Utilities;

// Turns a list into plain numbers in list order, so that vectors can be compared and printed on
// failure.
std::vector<uint32_t> Values(const TextEncodingList& list)
{
    std::vector<uint32_t> values;
    for (TextEncoding encoding : list) values.push_back(encoding.value());
    return values;
}

TEST(TextEncodingList, KeepsEachEncodingOnceAtItsFirstPlace)
{
    const TextEncoding latin1(0x0201);
    EXPECT_EQ(Values(TextEncodingList(encodingMacRoman, encodingMacRoman)), std::vector<uint32_t>{0});
    EXPECT_EQ(Values(TextEncodingList(encodingUTF8, encodingUTF8, encodingMacRoman)),
              (std::vector<uint32_t>{0x08000100, 0}));
    EXPECT_EQ(Values(TextEncodingList(encodingUTF8, latin1, encodingMacRoman)),
              (std::vector<uint32_t>{0x08000100, 0x0201, 0}));
    // The second latin1 is dropped and the first keeps its place, since candidates are tried in
    // order.
    EXPECT_EQ(Values(TextEncodingList(latin1, encodingMacRoman, latin1)), (std::vector<uint32_t>{0x0201, 0}));
    EXPECT_EQ(Values(encodingsUTF8OrMacRoman), (std::vector<uint32_t>{0x08000100, 0}));
}

TEST(TextEncodingList, EqualsAnEncodingOnlyWhenItIsTheOnlyElement)
{
    // The repeat is dropped on construction, which leaves one element to compare.
    EXPECT_TRUE(TextEncodingList(encodingMacRoman, encodingMacRoman) == encodingMacRoman);
    EXPECT_TRUE(TextEncodingList(encodingUnknown) == encodingUnknown);
    EXPECT_FALSE(encodingsUTF8OrMacRoman == encodingUTF8);
    // Mac Roman has the value 0, so an empty list must not be taken for it.
    EXPECT_FALSE(TextEncodingList() == encodingMacRoman);
}

TEST(OfferedTextEncodings, AreFortyThreeDistinctRowsStartingWithMacRoman)
{
    auto rows = OfferedTextEncodings();
    ASSERT_EQ(rows.size(), 43u);
    std::set<uint32_t> encodings;
    // A set ignores repeats, so a size equal to the row count proves that no encoding is listed
    // twice.
    for (const auto& row : rows) encodings.insert(row.encoding);
    EXPECT_EQ(encodings.size(), 43u);
    EXPECT_EQ(rows[0].encoding, 0u);
    EXPECT_EQ(rows[0].tag, 0x654D526Du);  // 'eMRm'
    EXPECT_EQ(rows[42].encoding, 0x0A08u);
    EXPECT_EQ(rows[42].tag, 0x654B4F55u);  // 'eKOU'
}

TEST(IsAvailableTextEncoding, AcceptsOnlyOfferedEncodingsThatConvert)
{
    const struct {
        uint32_t encoding;
        bool available;
    } cases[] = {
        {0x08000100, true},  // UTF-8
        {0x0000, true},      // Mac Roman
        {0x0201, true},      // ISO 8859-1, the default
        {0x0628, true},      // Shift JIS X 0213, through iconv
        {0x0A05, true},      // HZ
        {0x0100, false},     // UTF-16: converts, but is not offered
        {0x0600, false},     // ASCII: converts, but is not offered
        {0xFFFF, false},     // unknown
        {0x0003, false},     // Mac Korean: offered, but no converter on this system
        {0x12345678, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(IsAvailableTextEncoding(c.encoding), c.available);
    }
    int available = 0;
    // Each true adds one. Of the 43 rows, one has no converter, the Mac Korean row above, which
    // leaves 42.
    for (const auto& row : OfferedTextEncodings()) available += IsAvailableTextEncoding(row.encoding);
    EXPECT_EQ(available, 42);
}

}  // namespace
