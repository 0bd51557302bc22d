/*
 * Feeds ParseStringsTable small texts held in the source and compares the table it returns, or,
 * for malformed text, checks that no table comes back and a reason does. Most texts are plain byte
 * strings; Utf16 builds the UTF-16 ones from a char16_t literal, so that one text serves both byte
 * orders. Expected keys and values are spelled as UTF-8 bytes whatever the encoding of the input.
 */
#include "platform/bundle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using platform::ParseStringsTable;
using Table = std::map<std::string, std::string>;

namespace {

// The text in UTF-16 of the given byte order, with its byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // Splitting by arithmetic keeps the result independent of the machine's own byte order.
        // For the unit 00D6 high is 00 and low is D6, so big-endian appends 00 D6 and
        // little-endian D6 00. A character beyond FFFF is already two units here and needs no step
        // of its own.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Malformed cases leave expected empty, and their test never compares it.
struct ParseCase {
    const char* name;
    std::string bytes;
    Table expected;
};

}  // namespace

TEST(StringsTable, ReadsEntriesCommentsAndEscapes)
{
    const ParseCase cases[] = {
        {"empty text", "", {}},
        {"only space and comments", " \n/* note */\n// last line without break", {}},
        {"quoted pair", "\"Cancel\" = \"Abbrechen\";", {{"Cancel", "Abbrechen"}}},
        {"no space around '='", "\"a\"=\"b\";\"c\"=\"d\";", {{"a", "b"}, {"c", "d"}}},
        {"unquoted key and value", "Title = Main_window.1;", {{"Title", "Main_window.1"}}},
        {"key alone stands for itself", "\"OK\";", {{"OK", "OK"}}},
        {"comments between the parts",
         "/* a = \"x\"; */ \"k\" // \"z\" = \"y\";\n = /* ; */ \"v\" ; // end",
         {{"k", "v"}}},
        {"comment markers inside quotes are text", "\"/* not */\" = \"// kept\";", {{"/* not */", "// kept"}}},
        {"escapes", R"("q\"b\\s" = "line\none\ttab\rcr";)", {{"q\"b\\s", "line\none\ttab\rcr"}}},
        {"other escaped character stands for itself", R"("it\'s" = "x";)", {{"it's", "x"}}},
        {"\\U escape", R"("e" = "caf\U00e9 \U00C9";)", {{"e", "caf\xC3\xA9 \xC3\x89"}}},
        {"\\U surrogate pair joined", R"("smile" = "\UD83D\UDE00";)", {{"smile", "\xF0\x9F\x98\x80"}}},
        {"raw UTF-8 text", "\"Gr\xC3\xBC\xC3\x9F" "e\" = \"\xE2\x82\xAC\";", {{"Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC"}}},
        {"UTF-8 byte-order mark skipped", "\xEF\xBB\xBF\"a\" = \"b\";", {{"a", "b"}}},
        {"placeholders and empty value", "\"%1% of %2%\" = \"\";", {{"%1% of %2%", ""}}},
        {"later entry wins", "\"a\" = \"1\";\n\"a\" = \"2\";", {{"a", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto table = ParseStringsTable(c.bytes, &why);
        ASSERT_TRUE(table.has_value()) << why;
        EXPECT_EQ(*table, c.expected);
    }
}

TEST(StringsTable, ReadsUtf16InEitherByteOrder)
{
    const std::u16string text = u"/* \u00dcbersetzung */\n\"Open\" = \"\u00d6ffnen \U0001F600\";\n";
    // The literal is split after \x96 because the f that follows is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    const Table expected = {{"Open", "\xC3\x96" "ffnen \xF0\x9F\x98\x80"}};
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string why;
        const auto table = ParseStringsTable(Utf16(text, bigEndian), &why);
        ASSERT_TRUE(table.has_value()) << why;
        EXPECT_EQ(*table, expected);
    }
}

TEST(StringsTable, MalformedTextGivesNothingWithReason)
{
    // Texts holding NUL bytes need an explicit length, since a plain literal would end at the
    // first NUL. The unpaired surrogate is spliced in as the little-endian bytes 3D D8, and
    // substr(2) drops the second byte-order mark that Utf16 puts before the closing part.
    const ParseCase cases[] = {
        {"missing semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", {}},
        {"missing value", "\"a\" = ;", {}},
        {"missing key", "= \"b\";", {}},
        {"unterminated string", "\"a\" = \"b;", {}},
        {"backslash at the end", "\"a\" = \"b\\", {}},
        {"unterminated comment", "\"a\" = \"b\"; /* open", {}},
        {"stray character", "\"a\" = \"b\"; {", {}},
        {"value that is not a string", "\"a\" = (\"b\");", {}},
        {"\\U without digits", R"("a" = "\Uzz";)", {}},
        {"lone high surrogate escape", R"("a" = "\UD83D x";)", {}},
        {"lone low surrogate escape", R"("a" = "\UDE00";)", {}},
        {"invalid UTF-8", "\"a\" = \"\xC3\x28\";", {}},
        {"overlong UTF-8", "\"a\" = \"\xC0\xAF\";", {}},
        {"truncated UTF-8", "\"a\" = \"\xE2\x82", {}},
        {"UTF-16 of odd length", std::string("\xFF\xFE\x22\x00\x61", 5), {}},
        {"unpaired UTF-16 surrogate", Utf16(u"\"a\" = \"", false) + std::string("\x3D\xD8", 2) + Utf16(u"\";", false).substr(2), {}},
        {"NUL outside a string", std::string("\"a\" = \"b\";\0", 11), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto table = ParseStringsTable(c.bytes, &why);
        EXPECT_FALSE(table.has_value());
        EXPECT_FALSE(why.empty());
    }
}

TEST(StringsTable, ReasonNamesTheLine)
{
    std::string why;
    EXPECT_FALSE(ParseStringsTable("\"a\" = \"b\";\n\n\"c\" = \"d\"\n", &why));
    EXPECT_NE(why.find("line 4"), std::string::npos) << why;
}
