#include "types/type_text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

std::string AsciiLowercase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string LowercaseTypeText(const std::string& utf8)
{
    bool ascii = true;
    for (unsigned char byte : utf8) {
        if (byte >= 0x80) ascii = false;
    }
    if (ascii) return AsciiLowercase(utf8);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    std::string decoded;
    text.toUTF8String(decoded);
    // Bytes that are not UTF-8 came in as U+FFFD: only their ASCII letters change.
    if (decoded != utf8) return AsciiLowercase(utf8);
    std::string lower;
    text.toLower(icu::Locale::getRoot()).toUTF8String(lower);
    return lower;
}
