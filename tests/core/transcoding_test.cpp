/*
 * Checks the conversion functions that the text helpers build on: decoding with a list of
 * candidate encodings, normalizing, and encoding into a string or a length-prefixed buffer. Much
 * of the expected data comes from a Python script whose lines are parsed into vectors, and bytes
 * are compared as hex text so that failures can be read. The fixture installs a fake settings
 * object that tests change through references. Try functions report failure by an empty result or
 * null, while the others throw.
 */
#include "core/transcoding.h"

#include "core/text_conversion.h"
#include "core/text_encoding_settings.h"

#include "support/settings_fakes.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

using namespace Utilities;

// The settings the conversions read, controlled by the tests.
const auto gSettings = std::make_shared<test_support::FakeTextEncodingSettings>();
// Bound to the field of the shared fake, so an assignment in a test takes effect without
// installing the settings again.
unsigned int& gPreferredEncoding = gSettings->preferredEncoding;
unsigned int& gNormalizationForm = gSettings->normalizationForm;

class Transcoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The normalization and failure tests leave other values behind, so each test starts from
        // the defaults.
        gPreferredEncoding = kDefaultPreferredEncoding;
        gNormalizationForm = kDefaultNormalizationForm;
        InstallTextEncodingSettings(gSettings);
    }
    void TearDown() override { InstallTextEncodingSettings(nullptr); }
};

// Reads two digits per byte, so "c3a9" gives 0xC3 0xA9. A single dot stands for empty text,
// because the generator's fields are split at spaces and an empty one would vanish.
std::string FromHex(const std::string& hex)
{
    if (hex == ".") return {};
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The inverse of FromHex, with the dot for empty text as well.
std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The byte must be unsigned: a negative char such as 0xE9 would shift to a negative index into
    // the digits.
    for (unsigned char byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 15]);
    }
    return hex.empty() ? "." : hex;
}

struct Vector {
    char kind;  // 'D' decode, 'E' encode, 'X' encode as iconv does, 'N' normalization
    uint32_t encoding = 0;
    // Hex texts. For 'D', 'E' and 'X' they are the input and the expected result; for 'N' the
    // input, its composed form and its decomposed form.
    std::vector<std::string> fields;
};

// Runs the Python generator beside this test in the sources and parses its lines.
std::vector<Vector> GeneratedVectors(const std::string& mode)
{
    const auto script =
        test_support::SourceFolder() / "tests" / "core" / "transcoding_vectors.py";
    if (!std::filesystem::exists("/usr/bin/python3")) {
        // A nonfatal failure, since the fatal macros cannot be used in a function that returns a
        // value. The empty result then fails the callers' own counts too.
        ADD_FAILURE() << "/usr/bin/python3 is missing: apt-get install python3";
        return {};
    }
    auto result = test_support::RunCommand("/usr/bin/python3 '" + script.string() + "' " + mode);
    EXPECT_EQ(result.status, 0) << "the vector generator failed";
    std::vector<Vector> vectors;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        Vector vector;
        std::string kind, word;
        words >> kind;
        vector.kind = kind.at(0);
        // Normalization lines have no encoding column. "D 0201 e9 c3a9" would give encoding 0x0201
        // and two fields, whereas an 'N' line goes straight to its fields.
        if (vector.kind != 'N') {
            words >> word;
            vector.encoding = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
        }
        while (words >> word) vector.fields.push_back(word);
        vectors.push_back(vector);
    }
    return vectors;
}

// Shows a failed conversion as "-", which ToHex never returns, so failure stays distinct from
// empty text, shown as ".".
std::string Hex(const boost::optional<std::string>& bytes)
{
    return bytes ? ToHex(*bytes) : "-";
}

TEST_F(Transcoding, EveryOfferedEncodingAgreesWithPythonAndIconv)
{
    std::map<uint32_t, int> vectorsPerEncoding;
    for (const auto& vector : GeneratedVectors("")) {
        SCOPED_TRACE(::testing::Message() << vector.kind << " " << std::hex << vector.encoding << " "
                                          << vector.fields.at(0));
        const std::string input = FromHex(vector.fields.at(0));
        const std::string& expected = vector.fields.at(1);
        ++vectorsPerEncoding[vector.encoding];
        // 'D' vectors decode into UTF-8. 'E' and 'X' share the other branch: they encode from
        // UTF-8 and differ only in how the generator made the expected bytes.
        if (vector.kind == 'D') {
            EXPECT_EQ(Hex(TryTranscode<std::string>(input, TextEncodingList(vector.encoding), encodingUTF8)),
                      expected);
        } else {
            EXPECT_EQ(Hex(TryTranscode<std::string>(input, TextEncodingList(encodingUTF8), vector.encoding)),
                      expected);
        }
    }
    for (const auto& row : OfferedTextEncodings()) {
        if (!IsAvailableTextEncoding(row.encoding)) continue;
        SCOPED_TRACE(row.encoding);
        // Looking up an encoding without vectors adds it with a count of zero, so a gap in the
        // generator's output fails here instead of passing unseen.
        EXPECT_GE(vectorsPerEncoding[row.encoding], 3) << "no vectors for an offered encoding";
    }
}

TEST_F(Transcoding, CanonicalFormFollowsTheNormalizationSettingAsPythonComputesIt)
{
    auto vectors = GeneratedVectors("normalization");
    // Without this check an empty list would let the loop below pass with nothing tested.
    EXPECT_GT(vectors.size(), 30u);
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.fields.at(0).substr(0, 40));
        const std::string text = FromHex(vector.fields.at(0));
        // Form 2 composes and form 0 decomposes. Both are set within each turn, so every vector is
        // checked in both directions.
        gNormalizationForm = 2;
        auto composed = TryConvertToCanonicalForm(text, TextEncodingList(encodingUTF8));
        ASSERT_TRUE(composed);
        EXPECT_EQ(ToHex(composed->utf8()), vector.fields.at(1));
        gNormalizationForm = 0;
        auto decomposed = TryConvertToCanonicalForm(text, TextEncodingList(encodingUTF8));
        ASSERT_TRUE(decomposed);
        EXPECT_EQ(ToHex(decomposed->utf8()), vector.fields.at(2));
    }
}

TEST_F(Transcoding, EncodingDoesNotNormalizeAStringHandedIn)
{
    auto decomposed = platform::String::Create("e\xCC\x81");  // e + combining acute
    gNormalizationForm = 2;
    // Latin 1 has é but no combining accent, so the conversion can succeed only if the text is
    // composed first, and a string handed in is not.
    EXPECT_FALSE(TryTranscode(decomposed, TextEncoding(0x0201)));
    EXPECT_EQ(Hex(TryTranscode(decomposed, encodingUTF8)), "65cc81");
    // Bytes that are decoded first are normalized: the same text converts.
    EXPECT_EQ(Hex(TryTranscode<std::string>("e\xCC\x81", TextEncodingList(encodingUTF8), TextEncoding(0x0201))),
              "e9");
}

TEST_F(Transcoding, CandidatesAreTriedInOrder)
{
    const std::string malformed = "caf\xE9";  // ISO 8859-1 or Mac Roman bytes, not UTF-8
    // UTF-8 rejects the lone 0xE9, so the second candidate decides the result: È from Mac Roman
    // here, é from Latin 1 below.
    EXPECT_EQ(Hex(TryTranscode<std::string>(malformed, encodingsUTF8OrMacRoman, encodingUTF8)),
              ToHex("caf\xC3\x88"));  // Mac Roman 0xE9 is È
    EXPECT_EQ(Hex(TryTranscode<std::string>(malformed, TextEncodingList(encodingUTF8, TextEncoding(0x0201)),
                                            encodingUTF8)),
              ToHex("caf\xC3\xA9"));
    EXPECT_FALSE(TryTranscode<std::string>(malformed, TextEncodingList(encodingUTF8), encodingUTF8));
    // With no candidates nothing can decode the text, so the result is a failure, not an empty
    // string.
    EXPECT_FALSE(TryTranscode<std::string>(malformed, TextEncodingList(), encodingUTF8));
}

// The error code depends on the target alone: -21019 when it is the preferred encoding, -21020
// when it is not. Whether decoding or encoding failed makes no difference.
TEST_F(Transcoding, FailuresRaiseTheServerOrTheOtherTextEncodingError)
{
    const struct {
        const char* what;
        std::string text;
        TextEncodingList from;
        uint32_t target;
        uint32_t preferred;
        int32_t code;
    } cases[] = {
        {"malformed UTF-8, target not preferred", "\xFF", TextEncodingList(encodingUTF8), 0x08000100, 0x0201, -21020},
        {"malformed UTF-8, target preferred", "\xFF", TextEncodingList(encodingUTF8), 0x08000100, 0x08000100, -21019},
        {"euro sign into the preferred Latin 1", "\xE2\x82\xAC", TextEncodingList(encodingUTF8), 0x0201, 0x0201,
         -21019},
        {"euro sign into Latin 1, Mac Roman preferred", "\xE2\x82\xAC", TextEncodingList(encodingUTF8), 0x0201, 0,
         -21020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in each turn, because the same text and target appear under different preferred
        // encodings.
        gPreferredEncoding = c.preferred;
        try {
            Transcode<std::string>(c.text, c.from, c.target);
            // Reached only when nothing was thrown; without it a conversion that succeeds by
            // mistake would pass.
            ADD_FAILURE() << "no exception";
        } catch (const TextEncodingError& error) {
            EXPECT_EQ(error.GetCode(), c.code);
            EXPECT_EQ(error.GetDomainName(), "Mac OS");
        }
    }
}

TEST_F(Transcoding, AFailedBufferConversionLeavesTheBufferAsItWas)
{
    // 255 result bytes fit a 256-byte buffer; 256 do not.
    unsigned char buffer[256];
    std::memset(buffer, 0xAA, sizeof buffer);
    std::string fits(255, 'x');
    // The length byte and 255 characters fill the 256 bytes exactly. Success returns the buffer
    // itself.
    ASSERT_EQ(TryTranscode(fits, TextEncodingList(encodingUTF8), buffer, sizeof buffer, encodingMacRoman), buffer);
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 1), 255), fits);

    // Filled again with a known pattern, so that even a changed length byte would show after the
    // failure.
    std::memset(buffer, 0xAA, sizeof buffer);
    const std::vector<unsigned char> before(buffer, buffer + sizeof buffer);
    EXPECT_EQ(TryTranscode(std::string(256, 'x'), TextEncodingList(encodingUTF8), buffer, sizeof buffer,
                           encodingMacRoman),
              nullptr);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + sizeof buffer), before);
    // Fails for another reason, a character missing from the target, and must leave the buffer
    // alone just the same.
    EXPECT_THROW(Transcode(std::string("\xE2\x82\xAC"), TextEncodingList(encodingUTF8), buffer, sizeof buffer,
                           TextEncoding(0x0201)),
                 TextEncodingError);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + sizeof buffer), before);

    // A buffer claimed larger than a length byte can count still takes at most 255 bytes.
    std::vector<unsigned char> large(400, 0xAA);
    // The 301 bytes needed would fit into 400, but a length of 300 does not fit into the length
    // byte.
    EXPECT_EQ(TryTranscode(std::string(300, 'x'), TextEncodingList(encodingUTF8), large.data(), large.size(),
                           encodingMacRoman),
              nullptr);
    EXPECT_EQ(large, std::vector<unsigned char>(400, 0xAA));
}

TEST_F(Transcoding, InPlaceConversionReadsTheSourceBeforeWritingTheBuffer)
{
    unsigned char buffer[16] = {3, 'a', 0x8A, 'b'};  // Mac Roman a, ä, b
    // ä grows to two bytes, so its second byte lands at index 3, where the b was. Writing before
    // all of the source was read would lose that letter.
    ASSERT_EQ(TryTranscode(buffer, TextEncodingList(encodingMacRoman), buffer, sizeof buffer, encodingUTF8), buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "\x04" "a\xC3\xA4" "b");
}

TEST_F(Transcoding, TextOfUnknownEncodingComesBackAsTheSameBytes)
{
    std::string everyByte;
    // Covers bytes that are invalid in UTF-8 as well, so a pass shows that nothing is decoded on
    // the way.
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    const TextEncodingList unknown(encodingUnknown);
    // The bytes stay the same whatever the target is.
    for (uint32_t target : {0x08000100u, 0x0201u, 0x0A01u}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(Hex(TryTranscode<std::string>(everyByte, unknown, target)), ToHex(everyByte));
    }
}

TEST_F(Transcoding, NulBytesAndEmptyTextSurviveEveryStep)
{
    const std::string withNul("a\0b", 3);
    // The source is a string with an explicit length, so the NUL counts as a character like the
    // others.
    EXPECT_EQ(Hex(TryTranscode<std::string>(withNul, TextEncodingList(encodingUTF8), encodingMacRoman)), "610062");
    // A dot means success with no bytes; a failure would show as "-".
    EXPECT_EQ(Hex(TryTranscode<std::string>("", TextEncodingList(TextEncoding(0x0820)), encodingUTF8)), ".");
    unsigned char buffer[4] = {9, 9, 9, 9};
    // Empty text still has to write its length byte, which replaces the 9 by 0.
    ASSERT_EQ(TryTranscode(std::string(), TextEncodingList(encodingUTF8), buffer, sizeof buffer, encodingMacRoman),
              buffer);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(Transcoding, UTF16UnitsAreNormalizedAndAnUnpairedSurrogateFails)
{
    const UniChar decomposed[] = {'e', 0x0301};
    // Units are composed under the default form before encoding, unlike a platform string handed
    // in.
    EXPECT_EQ(Hex(TryTranscode(decomposed, 2, encodingUTF8)), "c3a9");
    // Both halves join into one character, U+1F600, and so into one four-byte sequence.
    const UniChar pair[] = {0xD83D, 0xDE00};
    EXPECT_EQ(Hex(TryTranscode(pair, 2, encodingUTF8)), "f09f9880");
    // A high surrogate at the very end, with no low one to complete it.
    const UniChar lone[] = {'a', 0xD83D};
    EXPECT_FALSE(TryTranscode(lone, 2, encodingUTF8));
    EXPECT_THROW(Transcode(lone, 2, encodingUTF8), TextEncodingError);
}

TEST_F(Transcoding, WindowsCodePageBytesWithoutACharacterStillRoundTrip)
{
    // Code page 1252 leaves 0x81 unassigned; a server name holding it must
    // still convert back to the same bytes to be renamed or deleted.
    auto text = TryTranscode<std::string>("a\x81", TextEncodingList(TextEncoding(0x0500)), encodingUTF8);
    ASSERT_TRUE(text);
    // Checks the way back, not which character stands for 0x81 in between.
    EXPECT_EQ(Hex(TryTranscode<std::string>(*text, TextEncodingList(encodingUTF8), TextEncoding(0x0500))), "6181");
}

// Accepts two outcomes for each case: no conversion at all, or bytes that decode to the very same
// text. A conversion that quietly changes the character fails.
TEST_F(Transcoding, JapaneseNamesEitherComeBackAsTheyWereOrDoNotConvert)
{
    // Characters the encodings lack but glibc writes as a look-alike that
    // reads back as another character.
    const struct {
        uint32_t encoding;
        std::string text;
    } cases[] = {
        {0x0628, "a\\b"},           // backslash; 0x5C reads as the yen sign
        {0x0628, "~home"},           // tilde; 0x7E reads as the overline
        {0x0A01, "a\xE3\x80\x9C"},  // wave dash; 0x8160 reads as the fullwidth tilde
        {0x0A01, "\xE2\x88\x92" "1"},  // minus sign; 0x817C reads as the fullwidth hyphen-minus
        {0x0A01, "\xE3\x81\x82\\~"},  // Hiragana a, backslash, tilde: all map both ways
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.encoding << " " << c.text);
        auto bytes = TryTranscode<std::string>(c.text, TextEncodingList(encodingUTF8), TextEncoding(c.encoding));
        // Refusing the text is one of the accepted outcomes, so there is nothing more to compare.
        if (!bytes) continue;
        auto back = TryTranscode<std::string>(*bytes, TextEncodingList(TextEncoding(c.encoding)), encodingUTF8);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.text);
    }
    // The loop would also pass if every case were refused, so the text that maps both ways is
    // checked once more for success.
    EXPECT_TRUE(TryTranscode<std::string>("\xE3\x81\x82\\~", TextEncodingList(encodingUTF8), TextEncoding(0x0A01)))
        << "what maps both ways still converts";

    // The one lossy conversion writes '_' for them, not the look-alike.
    gPreferredEncoding = 0x0A01;
    // 0x5F is the underscore, between a and b.
    EXPECT_EQ(ToHex(ToPreferredEncodingLossy("a\xE3\x80\x9C" "b")), "615f62");
    gPreferredEncoding = 0x0628;
    EXPECT_EQ(ToHex(ToPreferredEncodingLossy("x\\y")), "785f79");
}

TEST_F(Transcoding, FilterDecodableEncodingsKeepsTheCandidatesThatDecode)
{
    auto values = [](const TextEncodingList& list) {
        std::vector<uint32_t> result;
        for (TextEncoding encoding : list) result.push_back(encoding.value());
        return result;
    };
    // Mac Roman can decode the two bytes of é too, so both candidates stay, in their given order.
    EXPECT_EQ(values(FilterDecodableEncodings("caf\xC3\xA9", encodingsUTF8OrMacRoman)),
              (std::vector<uint32_t>{0x08000100, 0}));
    EXPECT_EQ(values(FilterDecodableEncodings("caf\xE9", encodingsUTF8OrMacRoman)), std::vector<uint32_t>{0});
    // The unknown encoding takes any bytes, even 0xFF, so it remains when UTF-8 drops out.
    EXPECT_EQ(values(FilterDecodableEncodings("\xFF", TextEncodingList(encodingUTF8, encodingUnknown))),
              std::vector<uint32_t>{0xFFFF});
}

// The unknown encoding may be a source but not a target. Naming it as one is a mistake by the
// caller, not a property of the text, so even the Try functions throw instead of returning an
// empty result.
TEST_F(Transcoding, EncodingIntoTheUnknownEncodingIsAFailedAssertion)
{
    auto text = platform::String::Create("x");
    EXPECT_THROW(TryTranscode(text, encodingUnknown), std::logic_error);
    EXPECT_THROW(TryTranscode<std::string>("x", TextEncodingList(encodingUTF8), encodingUnknown), std::logic_error);
}

}  // namespace
