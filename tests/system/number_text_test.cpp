/*
 * Checks how numbers become text and how text becomes numbers: byte counts with units,
 * locale-dependent formatting, counted strings, FTP port arguments, IPv4 addresses and decimal
 * numbers inside server replies, plus a CRC. The fixture sets the locale through LC_ALL and
 * installs a shared fake settings object, which the byte count test changes row by row. The
 * protocol and checksum tests use neither, so they are plain tests without the fixture.
 */
#include "system/number_text.h"

#include "support/system_settings_fakes.h"
#include "system/number_text_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

namespace {

const auto gSettings = std::make_shared<test_support::FakeNumberTextSettings>();
// The reference aliases a field inside the installed object, so writing to it changes what the
// code under test reads. It must come after gSettings, which has to exist when the reference is
// bound.
bool& gKilobyteIs1024 = gSettings->kilobyteIs1024Bytes;

// Byte counts in an English locale, with the unit each case asks for.
class NumberTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
        Utilities::InstallNumberTextSettings(gSettings);
    }
    void TearDown() override
    {
        ::unsetenv("LC_ALL");
        Utilities::InstallNumberTextSettings(nullptr);
        // The settings object outlives each test, so a flag left at true would carry over into the
        // next one.
        gKilobyteIs1024 = false;
    }
};

TEST_F(NumberTextTest, ByteCountsUseTheUnitAndTheirRow)
{
    // Ten of these units are 11,529,215,046,068,469,760 bytes, which still fits in 64 bits;
    // sixteen would not.
    constexpr uint64_t kEB1024 = uint64_t(1) << 60;
    const struct {
        uint64_t count;
        bool kilobyteIs1024;
        std::string longForm;
        std::string shortForm;
    } cases[] = {
        {0, false, "0 bytes", "0 bytes"},
        {999, false, "999 bytes", "999 bytes"},
        {1000, false, "1 KB (1,000 bytes)", "1 KB"},
        {1234, false, "1.23 KB (1,234 bytes)", "1.2 KB"},
        {1500000, false, "1.5 MB (1,500,000 bytes)", "1.5 MB"},
        {2500000000, false, "2.5 GB (2,500,000,000 bytes)", "2.5 GB"},
        {1023, true, "1,023 bytes", "1,023 bytes"},
        {1024, true, "1 KB (1,024 bytes)", "1 KB"},
        {1536, true, "1.5 KB (1,536 bytes)", "1.5 KB"},
        {10 * kEB1024, true, "10 EB (11,529,215,046,068,469,760 bytes)", "10 EB"},
        {std::numeric_limits<uint64_t>::max(), false, "18.4 EB (18,446,744,073,709,551,615 bytes)", "18.4 EB"},
        {std::numeric_limits<uint64_t>::max(), true, "16 EB (18,446,744,073,709,551,615 bytes)", "16 EB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.kilobyteIs1024 ? " with 1024" : " with 1000"));
        gKilobyteIs1024 = c.kilobyteIs1024;
        // The long form keeps up to two decimals and adds the exact count, the short form keeps
        // one: 1234 / 1000 = 1.234 gives "1.23 KB (1,234 bytes)" and "1.2 KB". Trailing zeros are
        // dropped.
        EXPECT_EQ(friendlyByteCount(c.count), c.longForm);
        EXPECT_EQ(shortFriendlyByteCount(c.count), c.shortForm);
    }
}

TEST_F(NumberTextTest, NumbersFollowTheUserLocale)
{
    EXPECT_EQ(formatNumberWithLocale(1234567), "1,234,567");
    EXPECT_EQ(formatDecimal(1.25, 1), "1.2") << "halves round to even";
    EXPECT_EQ(formatDecimal(1234.5, 2), "1234.5") << "no grouping";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(formatNumberWithLocale(1234567), "1.234.567");
    EXPECT_EQ(formatDecimal(1.5, 1), "1,5");

    unsigned char counted[256];
    // Byte 0 holds the length and the digits start at byte 1. There is no reliance on a
    // terminator, so the string is rebuilt from the count.
    numberToPascalString(0, counted);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(counted + 1), counted[0]), "0");
    numberToPascalString(9876543210, counted);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(counted + 1), counted[0]), "9876543210");
}

TEST(NumberPunctuation, StreamsUseDotAndCommaWithoutAnyReport)
{
    std::ostringstream stream;
    stream.imbue(macOSNumpunctLocale());
    stream << 1234567.5 << ' ' << 1234567;
    // The default stream precision of six digits turns 1234567.5 into 1.23457e+06. The integer
    // shows no commas because the grouping is empty, even though a separator is defined.
    EXPECT_EQ(stream.str(), "1.23457e+06 1234567");
    const auto& punctuation = std::use_facet<std::numpunct<char>>(macOSNumpunctLocale());
    EXPECT_EQ(punctuation.decimal_point(), '.');
    EXPECT_EQ(punctuation.thousands_sep(), ',');
    EXPECT_EQ(punctuation.grouping(), "");
}

TEST(ProtocolNumbers, PortArgumentAndAddressText)
{
    char text[32];
    const uint32_t address = (192u << 24) | (168u << 16) | (1u << 8) | 2u;
    // The port goes out as high and low byte: 1025 = 4 * 256 + 1 gives "4,1". The result is the
    // text length without the NUL.
    EXPECT_EQ(formatPortArgument(text, sizeof text, address, 1025), 15);
    EXPECT_STREQ(text, "192,168,1,2,4,1");
    EXPECT_EQ(formatIPv4Address(address, text, sizeof text), 11);
    EXPECT_STREQ(text, "192.168.1.2");
    char small[8];
    // Eight bytes hold seven characters and the NUL, which is just "192.168".
    formatIPv4Address(address, small, sizeof small);
    EXPECT_STREQ(small, "192.168") << "cut, never overrun";
}

TEST(ProtocolNumbers, DecimalNumbersAreReadOutOfReplies)
{
    size_t index = 0;
    EXPECT_EQ(parseDecimalAt("213 Size 4096", &index), 213u);
    EXPECT_EQ(index, 3u);
    // The index moves past the digits read, so repeating the call with the same text yields the
    // next number.
    EXPECT_EQ(parseDecimalAt("213 Size 4096", &index), 4096u);
    EXPECT_EQ(index, 13u);

    index = 0;
    EXPECT_EQ(parseDecimalAt("no digits", &index), 0u);
    EXPECT_EQ(index, 9u) << "at the NUL";
    EXPECT_EQ(parseDecimalAt("\xC2\xB2 7", nullptr), 7u) << "bytes above 0x7F are skipped";

    index = 0;
    EXPECT_EQ(parseDecimal64At("213 18446744073709551615", &index), 213u);
    EXPECT_EQ(parseDecimal64At("213 18446744073709551615", &index), std::numeric_limits<uint64_t>::max());
    index = 0;
    EXPECT_EQ(parseDecimal64At("18446744073709551616 next", &index), std::nullopt) << "overflow fails";
    EXPECT_EQ(index, 20u) << "past the number that did not fit";

    // An index beyond 32,767 works: the index is not 16 bits.
    const std::string reply = std::string(40000, ' ') + "42";
    index = 0;
    EXPECT_EQ(parseDecimalAt(reply.c_str(), &index), 42u);
    EXPECT_EQ(index, reply.size());
}

TEST(Checksums, CRC16IsTheXMODEMKind)
{
    EXPECT_EQ(updateCRC16("123456789", 9, 0), 0x31C3);
    // The third argument is the running value, so a CRC over pieces equals the CRC over the whole.
    // A zero or negative length returns that value unchanged.
    EXPECT_EQ(updateCRC16("6789", 4, updateCRC16("12345", 5, 0)), 0x31C3) << "continued in pieces";
    EXPECT_EQ(updateCRC16("x", 0, 0x1234), 0x1234);
    EXPECT_EQ(updateCRC16("x", -1, 0x1234), 0x1234);
}

}  // namespace
