/*
 * Checks the conversions between UTF-8, UTF-16, Mac Roman and the preferred encoding, and those of
 * Pascal strings, four-character codes and file name records. One fake settings object holds the
 * preferred encoding and the normalization form; the fixture resets and installs it before each
 * test. Test bodies assign new values through two references, and the next conversion has to
 * follow them.
 */
#include "core/text_conversion.h"

#include "core/text_encoding_settings.h"

#include "support/settings_fakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace Utilities;

// Must stay above the two references: globals of one file are initialized in order, and both bind
// to fields of this object.
const auto gSettings = std::make_shared<test_support::FakeTextEncodingSettings>();
unsigned int& gPreferredEncoding = gSettings->preferredEncoding;
unsigned int& gNormalizationForm = gSettings->normalizationForm;

class TextConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake outlives each test, so values assigned by an earlier one have to be reset here.
        gPreferredEncoding = kDefaultPreferredEncoding;
        gNormalizationForm = kDefaultNormalizationForm;
        InstallTextEncodingSettings(gSettings);
    }
    void TearDown() override { InstallTextEncodingSettings(nullptr); }
};

std::string Repeat(const std::string& piece, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

TEST_F(TextConversion, IsASCIIAndIsValidUTF8)
{
    EXPECT_TRUE(IsASCII("", 0));
    EXPECT_TRUE(IsASCII("plain\x7F", 6));
    EXPECT_FALSE(IsASCII("caf\xC3\xA9", 5));
    EXPECT_FALSE(IsASCII("\x80", 1));
    EXPECT_TRUE(IsValidUTF8("caf\xC3\xA9", 5));
    EXPECT_TRUE(IsValidUTF8("", 0));
    // The length argument ends the text, not the NUL: four bytes are checked.
    EXPECT_TRUE(IsValidUTF8("a\0b\x7F", 4));
    // In UTF-8, 0xE9 opens a three-byte sequence, and no continuation byte follows it here.
    EXPECT_FALSE(IsValidUTF8("caf\xE9", 4));
    EXPECT_FALSE(IsValidUTF8("\xED\xA0\x80", 3));  // an encoded surrogate
}

TEST_F(TextConversion, ServerTextFollowsThePreferredEncodingAtEveryCall)
{
    gPreferredEncoding = 0x0201;  // ISO 8859-1
    EXPECT_EQ(ToPreferredEncoding("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(FromPreferredEncoding("caf\xE9"), "caf\xC3\xA9");
    // Changed in mid-test: the same inputs now give other results, so a conversion must not keep
    // an earlier value of the setting.
    gPreferredEncoding = 0x08000100;  // UTF-8
    EXPECT_EQ(ToPreferredEncoding("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_THROW(FromPreferredEncoding("caf\xE9"), TextEncodingError);
    // A lone 0xFF is not UTF-8: it reads as Mac Roman's caron.
    EXPECT_EQ(FromPreferredEncodingOrMacRoman("\xFF"), "\xCB\x87");
    // Valid UTF-8 wins over the fallback. As Mac Roman the last two bytes would read as √ and ©.
    EXPECT_EQ(FromPreferredEncodingOrMacRoman("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST_F(TextConversion, NamedConversionsUseTheirCandidatesAndTargets)
{
    const TextEncoding latin1(0x0201);
    EXPECT_EQ(FromEncoding("\xE9", latin1), "\xC3\xA9");
    EXPECT_EQ(FromEncodingOrMacRoman("\xE9", encodingUTF8), "\xC3\x88");  // Mac Roman È
    EXPECT_THROW(FromEncoding("\xE9", encodingUTF8), TextEncodingError);
    EXPECT_EQ(FromMacRoman("\x8A"), "\xC3\xA4");
    EXPECT_EQ(FromUTF8OrMacRoman("\xC3\xA4"), "\xC3\xA4");
    EXPECT_EQ(FromUTF8OrMacRoman("\x8A"), "\xC3\xA4");
    // The expected text needs its explicit length, since a string built from a bare pointer would
    // end at the first zero byte.
    EXPECT_EQ(UTF8ToUTF16("a\xC3\xA9"), std::string("a\0\xE9\0", 4));  // machine order, x86-64
    EXPECT_EQ(CFStringToUTF8(UTF8ToCFString("e\xCC\x81")), "\xC3\xA9");
    EXPECT_EQ(CFStringToString(UTF8ToCFString("\xC3\xA9"), latin1), "\xE9");
    // A lone 0xE9 is malformed UTF-8, so this result can come only from reading it as Latin 1.
    EXPECT_EQ(StringToCFString("\xE9", TextEncodingList(latin1), encodingUTF8)->utf8(), "\xC3\xA9");
    const UniChar units[] = {0x00E9};
    EXPECT_EQ(UniCharsToString(units, 1, latin1), "\xE9");
}

TEST_F(TextConversion, LossyConversionWritesAnUnderscoreForEachMissingCharacter)
{
    gPreferredEncoding = 0x0201;
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The three bytes of the euro sign give one underscore.
    EXPECT_EQ(ToPreferredEncodingLossy("a\xE2\x82\xAC" "b"), "a_b");
    EXPECT_EQ(ToPreferredEncodingLossy("\xE6\x97\xA5\xE6\x9C\xAC.txt"), "__.txt");
    EXPECT_EQ(ToPreferredEncodingLossy(std::string("a\0b", 3)), "a");  // ends at the first NUL
    EXPECT_EQ(ToPreferredEncodingLossy(""), "");
    // Underscores stand in for characters the target lacks; malformed input still throws.
    EXPECT_THROW(ToPreferredEncodingLossy("caf\xE9"), TextEncodingError);
    gPreferredEncoding = 0x0628;  // Shift JIS X 0213, converted by iconv
    // 日 becomes 0x93 0xFA. The emoji takes two UTF-16 units, yet gives a single underscore.
    EXPECT_EQ(ToPreferredEncodingLossy("\xE6\x97\xA5\xF0\x9F\x98\x80" "a"), "\x93\xFA_a");
}

TEST_F(TextConversion, PascalStringsKeepTheirBytesAndConvertInPlace)
{
    const unsigned char macRoman[] = {3, 'a', 0x8A, 0xFF};
    EXPECT_EQ(PascalStringToString(macRoman), "a\x8A\xFF");
    // 0x8A and 0xFF are not valid UTF-8 here, so the bytes are read as Mac Roman: ä and the caron.
    EXPECT_EQ(PascalStringFromUTF8OrMacRoman(macRoman), "a\xC3\xA4\xCB\x87");

    unsigned char buffer[256];
    ASSERT_EQ(StringToPascalString("caf\xE9", buffer, sizeof buffer), buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "\x04" "caf\xE9");
    // A length byte counts to 255 at most, so 256 characters cannot be stored.
    EXPECT_THROW(StringToPascalString(std::string(256, 'x'), buffer, sizeof buffer), TextEncodingError);

    // Here the text shrinks from three bytes to two; the Latin 1 case below grows from one to two.
    // The length byte must follow both ways.
    unsigned char utf8[16] = {3, 'a', 0xC3, 0xA4};
    ASSERT_EQ(UTF8ToMacRomanInPlace(utf8, sizeof utf8), utf8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8), 3), "\x02" "a\x8A");

    unsigned char latin1[16] = {1, 0xE9};
    ASSERT_EQ(ToUTF8InPlace(latin1, TextEncoding(0x0201), sizeof latin1), latin1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(latin1), 3), "\x02\xC3\xA9");

    // Eight Mac Roman letters need 16 bytes of UTF-8: more than a 16-byte buffer holds.
    unsigned char full[16] = {8, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 0x8A, 7, 7, 7, 7, 7, 7, 7};
    // The sevens behind the text make a stray write show up even where the string itself does not
    // reach.
    const std::vector<unsigned char> before(full, full + 16);
    EXPECT_THROW(MacRomanToUTF8InPlace(full, sizeof full), TextEncodingError);
    EXPECT_EQ(std::vector<unsigned char>(full, full + 16), before);
}

TEST_F(TextConversion, FourCharacterCodes)
{
    EXPECT_EQ(FourCharCodeToString(0x54455854), "TEXT");
    EXPECT_EQ(FourCharCodeToString(0x3F3F3F3F), std::string(4, '\0'));
    EXPECT_EQ(FourCharCodeToString(0xA9414243), "\xC2\xA9" "ABC");  // Mac Roman 0xA9 is ©
    EXPECT_EQ(FourCharCodeFromString("TEXT"), 0x54455854u);
    // Text shorter than four characters is filled up with zero bytes at the low end.
    EXPECT_EQ(FourCharCodeFromString("ab"), 0x61620000u);
    // The limit of four counts Mac Roman bytes: these five UTF-8 bytes become four.
    EXPECT_EQ(FourCharCodeFromString("\xC2\xA9" "ABC"), 0xA9414243u);
    EXPECT_THROW(FourCharCodeFromString("\xE2\x82\xAC\xE6\x97\xA5"), TextEncodingError);  // 日 is not Mac Roman
    EXPECT_THROW(FourCharCodeFromString("ab\xFF"), TextEncodingError);
}

TEST_F(TextConversion, CStringNamesAreCutAtCharacterBoundaries)
{
    // Two limits apply, 255 UTF-16 units and 255 UTF-8 bytes, and whichever is reached first cuts
    // the name. In the three-byte case, 1 + 84 * 3 = 253 bytes fit and another letter would make
    // 256, which leaves 85 units.
    const struct {
        const char* what;
        std::string name;
        uint16_t length;
    } cases[] = {
        {"300 ASCII characters keep 255", std::string(300, 'n'), 255},
        {"a pair that would straddle unit 255 is left out", std::string(254, 'n') + "\xF0\x9F\x98\x80", 254},
        {"a pair that fits is kept", std::string(251, 'n') + "\xF0\x9F\x98\x80", 253},
        {"200 two-byte letters keep the 127 that fit 255 bytes", Repeat("\xC3\xA9", 200), 127},
        {"three-byte letters never split", "n" + Repeat("\xE6\x97\xA5", 100), 85},
        {"a short name is kept whole", "caf\xC3\xA9", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HFSUniStr255 record;
        // A value that no case expects, so a length that was never written is noticed.
        record.length = 99;
        ASSERT_EQ(CStringToHFSUniStr255(c.name.c_str(), &record.length, record.unicode), 0);
        EXPECT_EQ(record.length, c.length);
        // 255 units of at most three UTF-8 bytes each, plus the NUL: 766. A surrogate pair needs
        // four bytes for its two units.
        char back[766];
        HFSUniStr255ToCString(record.length, record.unicode, back);
        EXPECT_EQ(c.name.compare(0, std::strlen(back), back), 0) << "not a prefix of the name";
    }
    HFSUniStr255 record;
    record.length = 7;
    record.unicode[0] = 0x1234;
    // A malformed name returns the error code and sets the length to zero, but leaves the units
    // alone.
    EXPECT_EQ(CStringToHFSUniStr255("caf\xE9", &record.length, record.unicode), -8757);
    EXPECT_EQ(record.length, 0);
    EXPECT_EQ(record.unicode[0], 0x1234);
}

TEST_F(TextConversion, NameRecordsHoldAt255UnitsAndALinuxName)
{
    EXPECT_EQ(boost::lexical_cast<HFSUniStr255>(std::string(255, 'n')).length, 255);
    // Unlike CStringToHFSUniStr255, the cast refuses a name that is too long instead of cutting
    // it.
    EXPECT_THROW(boost::lexical_cast<HFSUniStr255>(std::string(256, 'n')), boost::bad_lexical_cast);
    // Only 128 units, but 256 bytes of UTF-8, so the byte limit is what refuses it.
    EXPECT_THROW(boost::lexical_cast<HFSUniStr255>(Repeat("\xC3\xA9", 128)), boost::bad_lexical_cast);
    EXPECT_THROW(boost::lexical_cast<HFSUniStr255>(std::string("caf\xE9")), boost::bad_lexical_cast);
    HFSUniStr255 record;
    stringToHFSUniStr255(record, "\xF0\x9F\x98\x80!");
    ASSERT_EQ(record.length, 3);
    EXPECT_EQ(record.unicode[0], 0xD83D);
    EXPECT_EQ(record.unicode[1], 0xDE00);
    EXPECT_EQ(record.unicode[2], '!');
}

TEST_F(TextConversion, NameRecordToCStringNeverWritesPastItsRoom)
{
    // ṩ takes 3 bytes composed and 5 decomposed: 255 of them decomposed
    // would need 1275 bytes of the 766 a caller provides.
    HFSUniStr255 record;
    record.length = 255;
    for (auto& unit : record.unicode) unit = 0x1E69;
    // Larger than the 766 bytes allowed, so that an overrun would land in memory the test owns and
    // show in the length.
    std::vector<char> output(2000, '#');
    HFSUniStr255ToCString(record.length, record.unicode, output.data());
    EXPECT_EQ(std::strlen(output.data()), 765u);

    // Form 0 decomposes, and the 1275 bytes no longer fit. The untouched '#' shows that the size
    // is checked before the first write.
    gNormalizationForm = 0;
    std::fill(output.begin(), output.end(), '#');
    EXPECT_THROW(HFSUniStr255ToCString(record.length, record.unicode, output.data()), TextEncodingError);
    EXPECT_EQ(output[0], '#');

    // A low surrogate with no high one before it has no UTF-8 form.
    const UniChar lone[] = {0xDC00};
    EXPECT_THROW(HFSUniStr255ToCString(1, lone, output.data()), TextEncodingError);
}

}  // namespace
