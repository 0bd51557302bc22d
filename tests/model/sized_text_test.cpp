/*
 * Exercises a stream format in which a value is an eight-byte big-endian length followed by that
 * many bytes of text, with numbers and bools written as decimal digits. The bytes carry no names
 * or types, so a reader must ask for values in the order they were written. Value builds the same
 * bytes by hand, which lets the tests feed the reader malformed texts.
 */
#include "model/sized_text.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <sstream>
#include <stdexcept>

namespace {

// Fills the length from the last byte to the first, so a text of 5 bytes begins with seven zero
// bytes and then 5.
std::string Value(const std::string& text)
{
    std::string bytes(8, '\0');
    uint64_t size = text.size();
    for (int i = 7; i >= 0; --i) {
        bytes[size_t(i)] = char(size & 0xff);
        size >>= 8;
    }
    return bytes + text;
}

TEST(SizedText, ValuesAreBigEndianLengthsFollowedByTheirText)
{
    std::ostringstream out;
    SizedTextWriter writer(out);
    writer.WriteBool(true).WriteUInt16(755).WriteUInt64(18446744073709551615ull).WriteString(std::string("a\0b", 3));
    WriteLengthPrefixedUInt32(writer, 0);
    // The literals are split after the length because a hex escape would swallow the digits that
    // follow. The explicit sizes, 8 + 1 and 8 + 3, keep the leading zero bytes.
    EXPECT_EQ(out.str(), std::string("\0\0\0\0\0\0\0\x01"
                                     "1",
                                     9) +
                             std::string("\0\0\0\0\0\0\0\x03"
                                         "755",
                                         11) +
                             Value("18446744073709551615") + Value(std::string("a\0b", 3)) + Value("0"));

    std::istringstream in(out.str());
    SizedTextReader reader(in);
    bool flag = false;
    uint16_t small = 0;
    uint64_t large = 0;
    std::string text;
    // Starts at 1 because the value written is 0; a read that did nothing would otherwise go
    // unnoticed.
    uint32_t number = 1;
    reader.ReadBool(flag).ReadUInt16(small).ReadUInt64(large).ReadString(text);
    ReadLengthPrefixedUInt32(reader, number);
    EXPECT_TRUE(flag);
    EXPECT_EQ(small, 755);
    EXPECT_EQ(large, 18446744073709551615ull);
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_EQ(number, 0u);
}

TEST(SizedText, NumbersAndBoolsAreReadAsTheirConversionsRead)
{
    auto read64 = [](const std::string& text) {
        std::istringstream in(Value(text));
        uint64_t value = 0;
        SizedTextReader(in).ReadUInt64(value);
        return value;
    };
    // The 64-bit read skips leading blanks and stops at the first non-digit, whereas the 16-bit
    // read below refuses "1 " for its trailing blank.
    EXPECT_EQ(read64(" 42x"), 42u);
    EXPECT_THROW(read64("x"), std::invalid_argument);
    EXPECT_THROW(read64("99999999999999999999"), std::out_of_range);

    for (const char* text : {"70000", "1 ", "", "0x10", "-1", "6553500000000000000000000000000000"}) {
        SCOPED_TRACE(text);
        std::istringstream in(Value(text));
        uint16_t value = 0;
        EXPECT_THROW(SizedTextReader(in).ReadUInt16(value), boost::bad_lexical_cast);
    }
    for (const char* text : {"2", "true", ""}) {
        SCOPED_TRACE(text);
        std::istringstream in(Value(text));
        bool value = false;
        EXPECT_THROW(SizedTextReader(in).ReadBool(value), boost::bad_lexical_cast);
    }
}

TEST(SizedText, InputThatEndsInsideAValueIsAnError)
{
    const std::string claimsHuge = std::string("\x3f\xff\xff\xff\xff\xff\xff\xff", 8) + "abc";
    // The third case keeps the full length of 5 but only the two bytes "he" after it.
    const std::string cases[] = {
        "",
        std::string("\0\0\0", 3),
        Value("hello").substr(0, 10),
        // A length no input could hold must not be allocated up front.
        claimsHuge,
        std::string(8, '\xff'),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        std::istringstream in(bytes);
        std::string text;
        EXPECT_THROW(SizedTextReader(in).ReadString(text), std::runtime_error);
    }
}

TEST(SizedText, LongTextsArriveWhole)
{
    // Long and not a round size, so a reader that works in blocks must also deliver the remainder.
    // Reading "tail" next proves it stopped exactly at the end.
    const std::string big(200 * 1024 + 7, 'x');
    std::ostringstream out;
    SizedTextWriter(out).WriteString(big).WriteString("tail");
    std::istringstream in(out.str());
    std::string first;
    std::string second;
    SizedTextReader(in).ReadString(first).ReadString(second);
    EXPECT_EQ(first, big);
    EXPECT_EQ(second, "tail");
}

}  // namespace
