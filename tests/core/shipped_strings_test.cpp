// The strings tables the program ships: they parse (a malformed table
// counts as missing, which would silently lose every error text), every
// error-message key is one the error classes can build, and every text the
// sources look up by a literal key has its entry (a key that is not its own
// English text would otherwise be shown as it stands).
#include "core/domain_error.h"
#include "core/error.h"
#include "platform/bundle.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads a table from the en.lproj folder under LUDRA_RESOURCE_DIR. A missing variable or a table
// that does not parse is recorded as a failure, and a failed parse yields an empty map. The ASSERT
// macros cannot be used here because they need a function returning void.
std::map<std::string, std::string> ShippedTable(const std::string& name)
{
    const char* folder = std::getenv("LUDRA_RESOURCE_DIR");
    EXPECT_NE(folder, nullptr);
    const auto path = std::filesystem::path(folder != nullptr ? folder : "") / "en.lproj" / (name + ".strings");
    std::string why;
    auto table = platform::ParseStringsTable(test_support::ReadFile(path), &why);
    EXPECT_TRUE(table.has_value()) << path << ": " << why;
    return table.value_or(std::map<std::string, std::string>());
}

TEST(ShippedStringsTest, TablesParse)
{
    EXPECT_FALSE(ShippedTable("Localizable").empty());
    EXPECT_FALSE(ShippedTable("ErrorMessages").empty());
}

TEST(ShippedStringsTest, EveryErrorMessageKeyNamesADomainCodeAndPart)
{
    // The key "Mac OS error #-43 message" splits into the domain "Mac OS", the code -43 and the
    // part "message".
    const std::regex key(R"((.+) error #(-?[0-9]+) (message|explanation|help))");
    for (const auto& [text, value] : ShippedTable("ErrorMessages")) {
        SCOPED_TRACE(text);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, key));
        const std::string domain = parts[1];
        // The name must survive the way to a domain and back; the code 1 is only a filler, as just
        // the domain is compared.
        EXPECT_EQ(ErrorDomainName(DomainError::FromDomainName(domain, 1).GetDomain()), domain);
        EXPECT_FALSE(value.empty());
    }
}

TEST(ShippedStringsTest, NumericErrorsFindTheirShippedTexts)
{
    const auto table = ShippedTable("ErrorMessages");
    const OSError notFound(-43);
    EXPECT_EQ(notFound.GetMessage(), table.at("Mac OS error #-43 message"));
    EXPECT_EQ(notFound.GetExplanation(), table.at("Mac OS error #-43 explanation"));
    const NumericError refused = NumericErrorFromDomainError(DomainError::FromErrno(ECONNREFUSED));
    EXPECT_EQ(refused.GetMessage(), table.at("POSIX error #" + std::to_string(ECONNREFUSED) + " message"));
}


// ---- Literal keys of the sources ----

// The source text with its comments blanked out; string and character
// literals stay as they are.
std::string WithoutComments(const std::string& text)
{
    // Blanking works on a copy of equal length, so every offset and line feed stays where it was
    // and line numbers counted in the result fit the source file.
    std::string out = text;
    size_t i = 0;
    while (i < out.size()) {
        const char c = out[i];
        // Raw strings are tested before ordinary ones because backslashes and quotes inside them
        // have no special meaning. The character before must not be a letter or digit, so that a
        // name ending in R is not mistaken for the prefix.
        if (c == 'R' && i + 1 < out.size() && out[i + 1] == '"' && (i == 0 || !std::isalnum((unsigned char)out[i - 1]))) {
            // R"delimiter( ... )delimiter"
            const size_t open = out.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string closing = ")" + out.substr(i + 2, open - i - 2) + "\"";
            const size_t end = out.find(closing, open);
            i = end == std::string::npos ? out.size() : end + closing.size();
        } else if (c == '"' || c == '\'') {
            // Literals are stepped over whole, so a // inside a string is not taken for a comment;
            // a backslash skips the next character, so an escaped quote does not end the literal.
            for (++i; i < out.size() && out[i] != c; ++i)
                if (out[i] == '\\') ++i;
            ++i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            // The search starts behind the opening pair, so that its star cannot also close the
            // comment. A comment without an end is blanked to the end of the text.
            const size_t end = out.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

// Packs a code point into one to four bytes, with six bits in each byte after the first. U+00E9
// takes the second branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits, 0x29, give 0xA9.
void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The value of an argument made only of adjacent ordinary string literals;
// nothing for any other argument.
std::optional<std::string> LiteralValue(const std::string& argument)
{
    std::string value;
    size_t i = 0;
    bool any = false;
    while (true) {
        while (i < argument.size() && std::isspace((unsigned char)argument[i])) ++i;
        if (i == argument.size()) break;
        if (argument.compare(i, 3, "u8\"") == 0) i += 2;
        // Anything but a quote here, such as a name or a raw string prefix, means the argument is
        // not made of ordinary literals alone.
        if (argument[i] != '"') return std::nullopt;
        any = true;
        for (++i; i < argument.size() && argument[i] != '"'; ++i) {
            if (argument[i] != '\\') {
                value += argument[i];
                continue;
            }
            const char escaped = argument[++i];
            switch (escaped) {
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case 'u':
            case 'U': {
                const size_t digits = escaped == 'u' ? 4 : 8;
                // For an escape with the digits 00e9, the four characters after the u are read as
                // hex; i then rests on the last digit and the loop's own step moves past it.
                AppendUtf8(value, std::stoul(argument.substr(i + 1, digits), nullptr, 16));
                i += digits;
                break;
            }
            default: value += escaped;
            }
        }
        if (i >= argument.size()) return std::nullopt;
        ++i;
    }
    // An empty argument has no literal and gives nothing, while "" gives an empty string.
    if (!any) return std::nullopt;
    return value;
}

// The top-level arguments of the call whose opening parenthesis is at
// `open`.
std::vector<std::string> CallArguments(const std::string& text, size_t open)
{
    // Starting with one empty entry, f(a, b) gives "a" and " b", and f() gives one empty argument;
    // white space is kept.
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            arguments.back() += text.substr(start, i - start + 1);
            continue;
        }
        // The depth counts brackets opened inside the call, so g(a, b) in f(g(a, b), c) stays one
        // argument, and a closing bracket at depth 0 ends the call.
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) return arguments;
            --depth;
        }
        if (c == ',' && depth == 0) {
            arguments.emplace_back();
            continue;
        }
        arguments.back() += c;
    }
    // The call is never closed; the empty list makes the caller skip it.
    return {};
}

// One literal key found in the sources, with the comment passed beside it (empty if that is no
// plain literal) and its place as relative path and line.
struct LiteralKey {
    std::string key;
    std::string comment;
    std::string where;
};

// Every call of the lookup functions, and of a file's own helpers that
// take (const char* key, const char* comment) and look the key up, whose
// key is a literal.
std::vector<LiteralKey> SourceLiteralKeys(const std::filesystem::path& sources)
{
    const std::regex helper(R"(\b(\w+)\s*\(([^()]*?)\bconst char\s*\*\s*key\s*,\s*const char\s*\*\s*comment\b)");
    std::vector<LiteralKey> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        const std::string text = WithoutComments(test_support::ReadFile(entry.path()));
        // The map is made anew for each file, so calls of a helper are looked for only in a file
        // that declares it.
        std::map<std::string, size_t> lookups = {{"LocalizedString", 0}, {"UnlocalizedString", 0}};
        for (auto match = std::sregex_iterator(text.begin(), text.end(), helper); match != std::sregex_iterator();
             ++match) {
            const std::string before = (*match)[2];
            // The commas before the key give its position: Ask(Window* owner, const char* key,
            // const char* comment) has one, so the key is argument 1, counted from 0. emplace
            // keeps an existing entry, so a match on LocalizedString itself cannot move its
            // position.
            lookups.emplace((*match)[1], size_t(std::count(before.begin(), before.end(), ',')));
        }
        for (const auto& [name, position] : lookups) {
            const std::regex call("\\b" + name + "\\s*\\(");
            for (auto match = std::sregex_iterator(text.begin(), text.end(), call); match != std::sregex_iterator();
                 ++match) {
                const size_t open = size_t(match->position()) + size_t(match->length()) - 1;
                const std::vector<std::string> arguments = CallArguments(text, open);
                if (arguments.size() <= position + 1) continue;
                const std::optional<std::string> key = LiteralValue(arguments[position]);
                // Declarations match the call pattern too; their parameters, such as const char*
                // key, are no literals and drop out here.
                if (!key) continue;
                const size_t line = size_t(std::count(text.begin(), text.begin() + long(open), '\n')) + 1;
                keys.push_back({*key, LiteralValue(arguments[position + 1]).value_or(""),
                                std::filesystem::relative(entry.path(), sources).string() + ":" + std::to_string(line)});
            }
        }
    }
    return keys;
}

std::string Quoted(const std::string& text)
{
    // Escapes the text as a strings table entry needs it: a"b becomes "a\"b", and a line feed
    // becomes a backslash and an n.
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n' || c == '\r' || c == '\t') {
            quoted += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

TEST(ShippedStringsTest, EveryLiteralKeyOfTheSourcesHasItsEntry)
{
    const std::vector<LiteralKey> keys = SourceLiteralKeys(LUDRA_SOURCE_DIR);
    // The scan finds the calls: a sample of the lookups and of the helpers.
    std::set<std::string> found;
    for (const LiteralKey& key : keys) found.insert(key.key);
    // If the scan broke and found nothing, the check below would pass with no key looked at; these
    // samples prevent that. The last one is written as two adjacent literals but is a single key.
    for (const char* known : {"Ludra password", "None (localize for Mirror window)", "Are you sure you want to "
                              "delete the selected shortcuts?"})
        EXPECT_EQ(found.count(known), 1u) << known;

    const auto table = ShippedTable("Localizable");
    std::set<std::string> reported;
    std::ostringstream missing;
    for (const LiteralKey& key : keys) {
        // The second member is false for a key already reported, so a missing key used in many
        // places fails once, at the first place found.
        if (table.count(key.key) != 0 || !reported.insert(key.key).second) continue;
        missing << "/* " << key.comment << " */\n" << Quoted(key.key) << " = " << Quoted(key.key) << ";\n\n";
        ADD_FAILURE() << key.where << ": no entry for " << Quoted(key.key);
    }
    EXPECT_TRUE(reported.empty()) << "Entries to add to Localizable.strings:\n\n" << missing.str();
}

}  // namespace
