// The strings-table parser: "key" = "value"; entries in UTF-8 or UTF-16 text.
//
// The bytes are first decoded to code points (a byte-order mark chooses the
// encoding), so the grammar works on whole characters and every quoted string
// is re-encoded as UTF-8. Any fault makes the whole table malformed: a table
// half read would show some texts translated and others silently in English.

#include "platform/bundle.h"

#include <cstdint>
#include <string>

namespace platform {

namespace {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
char32_t JoinSurrogates(char32_t high, char32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(std::string_view bytes, std::u32string& out, std::string& why)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        size_t length;
        char32_t c;
        char32_t minimum;
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        } else {
            why = "invalid UTF-8 at byte " + std::to_string(i);
            return false;
        }
        if (bytes.size() - i < length) {
            why = "truncated UTF-8 at byte " + std::to_string(i);
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                why = "invalid UTF-8 at byte " + std::to_string(i);
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
            why = "invalid UTF-8 at byte " + std::to_string(i);
            return false;
        }
        out += c;
        i += length;
    }
    return true;
}

bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::u32string& out, std::string& why)
{
    if (bytes.size() % 2 != 0) {
        why = "UTF-16 text of odd length";
        return false;
    }
    auto unitAt = [&](size_t i) -> char32_t {
        const auto first = static_cast<uint8_t>(bytes[i]);
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && bytes.size() - i >= 4 && IsLowSurrogate(unitAt(i + 2))) {
            out += JoinSurrogates(unit, unitAt(i + 2));
            i += 2;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            why = "unpaired UTF-16 surrogate at byte " + std::to_string(i);
            return false;
        } else {
            out += unit;
        }
    }
    return true;
}

bool DecodeText(std::string_view bytes, std::u32string& out, std::string& why)
{
    if (bytes.starts_with("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false, out, why);
    if (bytes.starts_with("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true, out, why);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return DecodeUtf8(bytes, out, why);
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Characters of an unquoted key or value: letters, digits and the few
// punctuation marks the classic format allows there.
bool IsUnquotedCharacter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

int HexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

class StringsTableParser {
public:
    explicit StringsTableParser(std::u32string_view text) : mText(text) {}

    std::optional<std::map<std::string, std::string>> parse(std::string& why)
    {
        std::map<std::string, std::string> table;
        while (true) {
            if (!skipSpaceAndComments()) return fail(why);
            if (atEnd()) return table;
            if (!parseEntry(table)) return fail(why);
        }
    }

private:
    bool atEnd() const { return mPos >= mText.size(); }
    char32_t peek(size_t ahead = 0) const { return mPos + ahead < mText.size() ? mText[mPos + ahead] : 0; }

    bool error(std::string what)
    {
        mError = std::move(what);
        return false;
    }

    std::nullopt_t fail(std::string& why) const
    {
        size_t line = 1;
        for (size_t i = 0; i < mPos && i < mText.size(); ++i) {
            if (mText[i] == '\n') ++line;
        }
        why = "line " + std::to_string(line) + ": " + mError;
        return std::nullopt;
    }

    // entry := string [ "=" string ] ";"   (a key alone stands for itself)
    bool parseEntry(std::map<std::string, std::string>& table)
    {
        std::string key;
        if (!parseString(key, "a key")) return false;
        if (!skipSpaceAndComments()) return false;
        std::string value;
        if (peek() == '=') {
            ++mPos;
            if (!skipSpaceAndComments()) return false;
            if (!parseString(value, "a value after '='")) return false;
            if (!skipSpaceAndComments()) return false;
        } else {
            value = key;
        }
        if (peek() != ';') return error("expected ';' after an entry");
        ++mPos;
        table.insert_or_assign(std::move(key), std::move(value));
        return true;
    }

    bool parseString(std::string& out, const char* what)
    {
        if (peek() == '"') return parseQuoted(out);
        if (!atEnd() && IsUnquotedCharacter(peek())) {
            while (!atEnd() && IsUnquotedCharacter(peek())) AppendUtf8(out, mText[mPos++]);
            return true;
        }
        return error(std::string("expected ") + what);
    }

    bool parseQuoted(std::string& out)
    {
        ++mPos;  // the opening quote
        while (true) {
            if (atEnd()) return error("unterminated quoted string");
            const char32_t c = mText[mPos++];
            if (c == '"') return true;
            if (c != '\\') {
                AppendUtf8(out, c);
                continue;
            }
            if (!parseEscape(out)) return false;
        }
    }

    // After a backslash: \" \\ \n \t \r, \U with up to four hexadecimal
    // digits giving one UTF-16 unit; any other character stands for itself.
    bool parseEscape(std::string& out)
    {
        if (atEnd()) return error("unterminated quoted string");
        const char32_t c = mText[mPos++];
        switch (c) {
        case 'n': out += '\n'; return true;
        case 't': out += '\t'; return true;
        case 'r': out += '\r'; return true;
        case 'U': break;
        default: AppendUtf8(out, c); return true;
        }
        char32_t unit;
        if (!parseUtf16Unit(unit)) return false;
        if (IsLowSurrogate(unit)) return error("\\U escape of a lone low surrogate");
        if (!IsHighSurrogate(unit)) {
            AppendUtf8(out, unit);
            return true;
        }
        char32_t low = 0;
        if (peek() != '\\' || peek(1) != 'U') {
            return error("\\U escape of a high surrogate without its low half");
        }
        mPos += 2;
        if (!parseUtf16Unit(low)) return false;
        if (!IsLowSurrogate(low)) return error("\\U escape of a high surrogate without its low half");
        AppendUtf8(out, JoinSurrogates(unit, low));
        return true;
    }

    bool parseUtf16Unit(char32_t& unit)
    {
        unit = 0;
        size_t digits = 0;
        while (digits < 4 && !atEnd() && HexDigitValue(peek()) >= 0) {
            unit = unit * 16 + static_cast<char32_t>(HexDigitValue(mText[mPos++]));
            ++digits;
        }
        if (digits == 0) return error("\\U escape without hexadecimal digits");
        return true;
    }

    // False only for a comment that never ends.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            if (IsSpace(peek())) {
                ++mPos;
            } else if (peek() == '/' && peek(1) == '/') {
                while (!atEnd() && peek() != '\n') ++mPos;
            } else if (peek() == '/' && peek(1) == '*') {
                const size_t end = mText.find(U"*/", mPos + 2);
                if (end == std::u32string_view::npos) return error("unterminated comment");
                mPos = end + 2;
            } else {
                return true;
            }
        }
        return true;
    }

    std::u32string_view mText;
    size_t mPos = 0;
    std::string mError;
};

}  // namespace

std::optional<std::map<std::string, std::string>> ParseStringsTable(std::string_view bytes, std::string* whyMalformed)
{
    std::string why;
    std::u32string text;
    std::optional<std::map<std::string, std::string>> table;
    if (DecodeText(bytes, text, why)) table = StringsTableParser(text).parse(why);
    if (!table && whyMalformed != nullptr) *whyMalformed = why;
    return table;
}

}  // namespace platform
