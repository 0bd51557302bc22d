// Server text that listings pass on unconverted is exactly what the
// transcoder would have made of it, in every encoding and normalization form
// that lets it pass; text that needs the transcoder is never let through.
#include "protocol/ascii_server_text.h"

#include "core/text_conversion.h"
#include "core/text_encoding_settings.h"

#include "support/settings_fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Utilities;

std::string EveryASCIIByte()
{
    std::string text;
    for (int byte = 0; byte < 0x80; ++byte) text.push_back(char(byte));
    return text;
}

TEST(ASCIIServerText, PassesOnlyWhatTheTranscoderWouldGiveBackUnchanged)
{
    const auto settings = std::make_shared<test_support::FakeTextEncodingSettings>();
    InstallTextEncodingSettings(settings);
    const std::vector<std::string> texts = {
        "",
        "file-000001.txt",
        "-rw-r--r--    1 ludra    ludra           0 Dec 20 11:31 file-000001.txt",
        " a b\t\r\n~",
        EveryASCIIByte(),
        std::string("nul\0inside", 10),
    };
    for (const uint32_t encoding : {encodingUTF8.value(), 0u, 0x0201u, 0x0500u}) {
        settings->preferredEncoding = encoding;
        for (const unsigned form : {0u, 1u, 2u, 3u}) {
            settings->normalizationForm = form;
            for (const std::string& text : texts) {
                SCOPED_TRACE(testing::Message() << "encoding " << encoding << ", form " << form << ", "
                                                << text.size() << " bytes");
                ASSERT_TRUE(IsUnconvertedASCII(text, encoding));
                EXPECT_EQ(FromPreferredEncoding(text), text);
                EXPECT_EQ(FromPreferredEncodingOrMacRoman(text), text);
            }
        }
    }
    InstallTextEncodingSettings(nullptr);
}

TEST(ASCIIServerText, TextThatNeedsTheTranscoderDoesNotPass)
{
    struct Case {
        std::string text;
        uint32_t encoding;
    };
    const std::vector<Case> cases = {
        {"caf\xc3\xa9", encodingUTF8.value()},    // UTF-8 beyond ASCII
        {"caf\x8e", 0},                           // Mac Roman beyond ASCII
        {"\xff", 0x0201},                          // ISO Latin 1 beyond ASCII
        {"file.txt", 0x0A01},                      // Shift-JIS: 0x5C and 0x7E are not ASCII's there
        {"file.txt", encodingUnknown.value()},     // decoded as the fallback
    };
    for (const Case& c : cases) EXPECT_FALSE(IsUnconvertedASCII(c.text, c.encoding)) << c.text << " in " << c.encoding;
}

}  // namespace
