/*
 * Compares, searches, copies and tests text, and keeps no state of its own. Case-blind matching
 * works on single bytes and ASCII letters, while file and item names go through the ICU collator
 * that FileNameCollator hands out, with exceptions logged and turned into a result. The bounded
 * copies and the counted string take their cutting place from CutLength, so they shorten long text
 * alike.
 */
#include "system/text_utilities.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/throw_with_backtrace.h"
#include "system/file_name_collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

int LowerASCII(char byte)
{
    // As signed chars, bytes from 0x80 are negative: 0xC3 becomes -61 and sorts before all of
    // ASCII.
    const auto value = static_cast<signed char>(byte);
    return value >= 'A' && value <= 'Z' ? value - 'A' + 'a' : value;
}

char UpperASCII(char byte)
{
    return byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte;
}

bool IsASCIIAlphanumeric(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
}

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where a copy of at most limit bytes of source (length bytes) ends: cut at
// the byte, then moved back to a character start when the whole source is
// valid UTF-8, so a character is never split.
size_t CutLength(const char* source, size_t length, size_t limit)
{
    if (length <= limit) return length;
    size_t cut = limit;
    // source[cut] is the first byte left out. For "aé" (61 C3 A9) and a limit of 2 it is A9, a
    // continuation byte, so the cut moves back to 1 and 'é' is dropped whole.
    if (Utilities::IsValidUTF8(source, length)) {
        while (cut > 0 && IsContinuationByte(source[cut])) --cut;
    }
    return cut;
}

bool IsWhiteSpaceOrLineBreak(UChar32 character)
{
    // These are control characters by category, so the separator test below would miss them.
    if ((character >= 0x09 && character <= 0x0D) || character == 0x85) return true;
    const int8_t type = u_charType(character);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

}  // namespace

int strcmpNoCase(const char* first, const char* second)
{
    for (size_t i = 0;; ++i) {
        const int a = LowerASCII(first[i]);
        const int b = LowerASCII(second[i]);
        if (a != b) return a - b;
        if (a == 0) return 0;
    }
}

int strncmpNoCase(const char* first, const char* second, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const int a = LowerASCII(first[i]);
        const int b = LowerASCII(second[i]);
        if (a != b) return a - b;
        if (a == 0) return 0;  // both strings end here
    }
    return 0;
}

int compareFileNames(const char* first, const char* second, bool exact)
{
    if (exact) return std::strcmp(first, second);
    try {
        UErrorCode status = U_ZERO_ERROR;
        icu::Collator* collator = FileNameCollator(status);
        // Stays the answer, 1, when there is no collator and yet no error status.
        UCollationResult order = UCOL_GREATER;
        if (collator) order = collator->compareUTF8(icu::StringPiece(first), icu::StringPiece(second), status);
        if (U_FAILURE(status)) ThrowWithBacktrace(OSError(-50));
        return order;
    } catch (...) {
        LogCurrentException();
        return 1;
    }
}

namespace {

// The collation order of two items' names; 1 when the collation fails.
int CollateItemNames(const Utilities::FileRef& a, const Utilities::FileRef& b)
{
    int order = 1;
    try {
        UErrorCode status = U_ZERO_ERROR;
        icu::Collator* collator = FileNameCollator(status);
        if (collator) {
            const std::string nameA = a.GetName();
            const std::string nameB = b.GetName();
            const UCollationResult result =
                collator->compareUTF8(icu::StringPiece(nameA), icu::StringPiece(nameB), status);
            if (U_SUCCESS(status)) order = result;
        }
    } catch (...) {
        LogCurrentException();
    }
    return order;
}

}  // namespace

int compareItemNamesDescending(const Utilities::FileRef& first, const Utilities::FileRef& second)
{
    const std::optional<Utilities::FileRef> a = Utilities::FileRef::TryMake(first);
    if (!a) return 1;
    const std::optional<Utilities::FileRef> b = Utilities::FileRef::TryMake(second);
    if (!b) return -1;
    // Only the collation is negated, not the results above, so unreadable items stay last in
    // either direction.
    return -CollateItemNames(*a, *b);
}

int compareItemNamesBlock(const Utilities::FileRef& first, const Utilities::FileRef& second)
{
    const std::optional<Utilities::FileRef> a = Utilities::FileRef::TryMake(first);
    if (!a) return 1;
    const std::optional<Utilities::FileRef> b = Utilities::FileRef::TryMake(second);
    if (!b) return -1;
    return CollateItemNames(*a, *b);
}

int64_t findSubstring(const char* needle, const char* text, int64_t start, int64_t end, bool exactCase,
                      bool wholeWord)
{
    const auto length = static_cast<int64_t>(std::strlen(needle));
    if (length == 0) return start;
    if (start >= end) return -1;
    int64_t p = start;
    int64_t matched = 0;
    // matched counts the needle bytes found right before p, so the candidate begins at p -
    // matched. A partial match at end is final, as a later start would have even less text left.
    while (p < end && matched < length) {
        if (wholeWord && matched == 0 && p > 0 && IsASCIIAlphanumeric(text[p - 1])) {
            ++p;  // inside a word: no match can begin here
            continue;
        }
        const bool same = exactCase ? text[p] == needle[matched] : UpperASCII(text[p]) == UpperASCII(needle[matched]);
        if (same) {
            ++matched;
        } else {
            // Back to the candidate's start, which the ++p below then passes by one: "aab" in
            // "aaab" fails at p = 2 with two matched, resumes at 1 and is found there.
            p -= matched;
            matched = 0;
        }
        ++p;
        // Tested before the loop condition sees a full match and stops. For "cat" in "cats cat" p
        // is 3, on the 's', so the search resumes at 1 and finds 5.
        if (wholeWord && matched == length && p < end && IsASCIIAlphanumeric(text[p])) {
            p = p - length + 1;  // the match runs on into a word
            matched = 0;
        }
    }
    return matched == length ? p - length : -1;
}

int16_t findString(const char* needle, const char* text, bool exactCase, bool wholeWord)
{
    const int64_t position = findSubstring(needle, text, 0, static_cast<int64_t>(std::strlen(text)), exactCase, wholeWord);
    // A -1 for no match passes this test and is returned as it is.
    if (position > std::numeric_limits<int16_t>::max()) return -1;
    return static_cast<int16_t>(position);
}

bool extractQuoted(const char* text, char* buffer, size_t size)
{
    try {
        // Apostrophes get their turn only when the text holds fewer than two double quotes.
        for (const char quote : {'"', '\''}) {
            const char* first = std::strchr(text, quote);
            const char* last = std::strrchr(text, quote);
            if (first == nullptr || first == last) continue;
            const auto length = static_cast<size_t>(last - first - 1);
            // The NUL needs a byte too: two quoted characters need a size of 3.
            if (length >= size) return false;
            std::memcpy(buffer, first + 1, length);
            buffer[length] = '\0';
            return true;
        }
        return false;
    } catch (...) {
        LogCurrentException();
        return false;
    }
}

std::string LowercaseUTF8(const std::string& text)
{
    std::string lowered;
    // The root locale lowers 'I' to 'i' even where the user's language, such as Turkish, has a
    // dotless 'ı'.
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lowered);
    return lowered;
}

size_t strlcpyUTF8(char* destination, const char* source, size_t size)
{
    const size_t length = std::strlen(source);
    // There is no room even for the NUL, and size - 1 below would wrap around to a huge limit.
    if (size == 0) return length;
    const size_t copied = CutLength(source, length, size - 1);
    std::memcpy(destination, source, copied);
    destination[copied] = '\0';
    return length - copied;
}

size_t strlcatUTF8(char* destination, const char* source, size_t size)
{
    // strnlen never reads past size, so a destination without a NUL there counts as full.
    const size_t length = strnlen(destination, size);
    if (length >= size) return length;
    // With "ab" in 4 bytes, appending "cdef" stores "abc" and returns 2 + 3 = 5.
    return length + strlcpyUTF8(destination + length, source, size - length);
}

size_t strlcpyLineUTF8(char* destination, const char* source, size_t size)
{
    const size_t length = std::strlen(source);
    const size_t lineLength = std::strcspn(source, "\r\n");
    if (size == 0) return length;
    if (lineLength <= size - 1) {
        std::memcpy(destination, source, lineLength);
        destination[lineLength] = '\0';
        return length - lineLength;
    }
    // The line alone exceeds size - 1, so this cut falls before the line break. Validity is still
    // judged over the whole source, later lines included.
    const size_t copied = CutLength(source, length, size - 1);
    std::memcpy(destination, source, copied);
    destination[copied] = '\0';
    return length - copied;
}

void cToPascalString(StringPtr destination, const char* source)
{
    // 255 is the most that the length byte can hold.
    const size_t length = CutLength(source, std::strlen(source), 255);
    destination[0] = static_cast<unsigned char>(length);
    std::memcpy(destination + 1, source, length);
}

void pascalToCString(char* destination, ConstStringPtr source)
{
    const size_t length = source[0];
    // memmove lets both strings share a buffer; the length is read beforehand because the shift
    // overwrites its byte.
    std::memmove(destination, source + 1, length);
    destination[length] = '\0';
}

const char* optionalCString(const std::optional<std::string>& text)
{
    return text ? text->c_str() : "";
}

bool LDL_isEmptyString(std::string_view text)
{
    return text.empty();
}

bool LDL_isNotEmptyString(std::string_view text)
{
    return !text.empty();
}

bool LDL_isWhitespaceString(std::string_view text)
{
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 character;
        U8_NEXT(text.data(), i, length, character);
        // U8_NEXT moves i past each sequence and gives a negative value for bytes that are not
        // UTF-8, which count as not white space.
        if (character < 0 || !IsWhiteSpaceOrLineBreak(character)) return false;
    }
    return true;
}

bool LDL_isNotWhitespaceString(std::string_view text)
{
    return !LDL_isWhitespaceString(text);
}
