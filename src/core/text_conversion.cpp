/*
 * Converts text between UTF-8, Mac Roman, the preferred encoding, UTF-16 units, Pascal strings,
 * file-name records and four-character codes. Most functions only choose the source encodings and
 * the target and leave the work to Transcode, which tries the sources in order. The file-name and
 * four-character conversions add limits and byte layouts of their own. Failure shows as an
 * exception, a status or, in the lossy conversion, an empty string, so a caller must know which
 * one to expect.
 */
#include "core/text_conversion.h"

#include "core/text_encoding_converters.h"
#include "core/text_encoding_settings.h"
#include "core/throw_with_backtrace.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace {

constexpr size_t kMaxNameUnits = 255;

[[noreturn]] void ThrowBadNameRecord()
{
    ThrowWithBacktrace(boost::bad_lexical_cast(typeid(void), typeid(void)));
}

}  // namespace

namespace Utilities {

namespace {

const TextEncodingList& OnlyUTF8()
{
    static const TextEncodingList list(encodingUTF8);
    return list;
}

const TextEncodingList& OnlyMacRoman()
{
    static const TextEncodingList list(encodingMacRoman);
    return list;
}

const TextEncodingList& OnlyUnknown()
{
    static const TextEncodingList list(encodingUnknown);
    return list;
}

constexpr int32_t kNotUTF8Status = -8757;
// Room a caller gives HFSUniStr255ToCString: 255 units of up to three bytes and a NUL.
constexpr size_t kNameCStringSize = 766;

size_t UTF8Width(char32_t character)
{
    return character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
}

// How many leading units hold whole characters that fit both the record and
// a Linux name.
size_t UnitsThatFitAName(std::u16string_view units)
{
    // A surrogate pair counts as one character of two units: 0xD83D 0xDE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600, four bytes in UTF-8. With 254 units kept, such a pair would make
    // 256, so the loop stops at 254 rather than split it. The second unit is not checked, so the
    // input must be well-formed UTF-16, as decoded UTF-8 is.
    size_t kept = 0;
    size_t bytes = 0;
    while (kept < units.size()) {
        char16_t unit = units[kept];
        bool pair = unit >= 0xD800 && unit <= 0xDBFF && kept + 1 < units.size();
        size_t width = pair ? 2 : 1;
        char32_t character =
            pair ? 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[kept + 1]) - 0xDC00) : unit;
        if (kept + width > kMaxNameUnits || bytes + UTF8Width(character) > kMaxFileNameBytes) break;
        kept += width;
        bytes += UTF8Width(character);
    }
    return kept;
}

}  // namespace

bool IsValidUTF8(const char* bytes, size_t length)
{
    // ASCII is UTF-8 in every normalization form: names and transcript
    // lines, asked about once each, mostly need no decoding.
    if (bytes != nullptr && IsASCII(bytes, length)) return true;
    return IsConvertibleToCanonicalForm(bytes, length, OnlyUTF8());
}

bool IsASCII(const char* bytes, size_t length)
{
    // Eight bytes at a time: listings ask this of every name and owner.
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, bytes + i, sizeof chunk);
        // The mask picks the top bit of each of the eight bytes, set exactly in the non-ASCII
        // ones, so byte order doesn't matter. A length of 13 takes one chunk and leaves five bytes
        // to the loop below.
        if ((chunk & 0x8080808080808080ull) != 0) return false;
    }
    for (; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    return true;
}

std::string ToPreferredEncoding(const std::string& utf8)
{
    return Transcode<std::string>(utf8, OnlyUTF8(), CurrentPreferredEncoding());
}

std::string FromPreferredEncoding(const std::string& text)
{
    return Transcode<std::string>(text, TextEncodingList(CurrentPreferredEncoding()), encodingUTF8);
}

// Mac Roman has a character for every byte value, so it must come last: nothing listed after it
// would be reached.
std::string FromPreferredEncodingOrMacRoman(const std::string& text)
{
    return Transcode<std::string>(text, TextEncodingList(CurrentPreferredEncoding(), encodingMacRoman),
                                  encodingUTF8);
}

std::string FromEncoding(const std::string& text, TextEncoding encoding)
{
    return Transcode<std::string>(text, TextEncodingList(encoding), encodingUTF8);
}

std::string FromEncodingOrMacRoman(const std::string& text, TextEncoding encoding)
{
    return Transcode<std::string>(text, TextEncodingList(encoding, encodingMacRoman), encodingUTF8);
}

std::string FromMacRoman(const std::string& text)
{
    return Transcode<std::string>(text, OnlyMacRoman(), encodingUTF8);
}

std::string FromUTF8OrMacRoman(const std::string& text)
{
    return Transcode<std::string>(text, encodingsUTF8OrMacRoman, encodingUTF8);
}

std::string ToPreferredEncodingLossy(const std::string& utf8)
{
    CFStringRef string = UTF8ToCFString(utf8);
    auto units = Detail::UTF8ToUTF16Units(string->utf8());
    if (!units) return {};
    auto bytes = Detail::EncodeTextLossy(*units, CurrentPreferredEncoding(), '_');
    if (!bytes) return {};
    return bytes->substr(0, bytes->find('\0'));
}

// The result holds raw UTF-16 bytes, with a zero byte in each ASCII letter, so go by its size and
// don't treat it as a C string.
std::string UTF8ToUTF16(const std::string& utf8)
{
    return Transcode<std::string>(utf8, OnlyUTF8(), encodingUTF16);
}

CFStringRef UTF8ToCFString(const std::string& utf8)
{
    return Transcode<CFStringRef>(utf8, OnlyUTF8(), encodingUTF8);
}

CFStringRef StringToCFString(const std::string& text, const TextEncodingList& encodings, TextEncoding targetEncoding)
{
    return Transcode<CFStringRef>(text, encodings, targetEncoding);
}

std::string CFStringToUTF8(const CFStringRef& string)
{
    return Transcode(string, encodingUTF8);
}

std::string CFStringToString(const CFStringRef& string, TextEncoding encoding)
{
    return Transcode(string, encoding);
}

std::string UniCharsToString(const UniChar* units, size_t count, TextEncoding encoding)
{
    return Transcode(units, count, encoding);
}

std::string PascalStringToString(ConstStringPtr pascalString)
{
    return Transcode<std::string>(pascalString, OnlyUnknown(), encodingUTF8);
}

std::string PascalStringFromUTF8OrMacRoman(ConstStringPtr pascalString)
{
    return Transcode<std::string>(pascalString, encodingsUTF8OrMacRoman, encodingUTF8);
}

StringPtr StringToPascalString(const std::string& text, StringPtr buffer, size_t bufferSize)
{
    return Transcode(text, OnlyUnknown(), buffer, bufferSize, encodingUTF8);
}

// Source and destination are the same buffer. Non-ASCII characters grow from one byte to two or
// three, so the buffer needs spare room.
StringPtr MacRomanToUTF8InPlace(StringPtr buffer, size_t bufferSize)
{
    return Transcode(buffer, OnlyMacRoman(), buffer, bufferSize, encodingUTF8);
}

StringPtr UTF8ToMacRomanInPlace(StringPtr buffer, size_t bufferSize)
{
    return Transcode(buffer, OnlyUTF8(), buffer, bufferSize, encodingMacRoman);
}

StringPtr ToUTF8InPlace(StringPtr buffer, TextEncoding encoding, size_t bufferSize)
{
    return Transcode(buffer, TextEncodingList(encoding), buffer, bufferSize, encodingUTF8);
}

// A name that is too long is shortened to whole characters, where stringToHFSUniStr255 throws. The
// units get no terminator and need room for 255; on a nonzero status the length is 0 and the units
// are untouched.
int32_t CStringToHFSUniStr255(const char* utf8, uint16_t* length, UniChar* units)
{
    *length = 0;
    auto decoded = Detail::UTF8ToUTF16Units(std::string_view(utf8));
    if (!decoded) return kNotUTF8Status;
    size_t kept = UnitsThatFitAName(*decoded);
    for (size_t i = 0; i < kept; ++i) units[i] = static_cast<UniChar>((*decoded)[i]);
    *length = static_cast<uint16_t>(kept);
    return 0;
}

// The longest text that passes is 765 bytes, which with its NUL fills the 766 that output must
// have.
void HFSUniStr255ToCString(uint16_t length, const UniChar* units, char* output)
{
    if (length > kMaxNameUnits) Detail::ThrowTextEncodingError(encodingUTF8);
    std::string text = UniCharsToString(units, length, encodingUTF8);
    // Normalization may lengthen a name; never write past the caller's room.
    if (text.size() >= kNameCStringSize) Detail::ThrowTextEncodingError(encodingUTF8);
    std::memcpy(output, text.data(), text.size());
    output[text.size()] = '\0';
}

// Goes through Mac Roman so that each character is one byte. "abcd" becomes 4, 0x61, 0x62, 0x63,
// 0x64 and gives 0x61626364; index 0 is the length byte, and characters after the fourth are
// ignored.
OSType FourCharCodeFromString(const std::string& utf8)
{
    unsigned char buffer[256] = {};
    StringToPascalString(utf8, buffer, sizeof buffer);
    UTF8ToMacRomanInPlace(buffer, sizeof buffer);
    return static_cast<OSType>(buffer[1]) << 24 | static_cast<OSType>(buffer[2]) << 16 |
           static_cast<OSType>(buffer[3]) << 8 | static_cast<OSType>(buffer[4]);
}

std::string FourCharCodeToString(OSType code)
{
    // Four Mac Roman characters take at most 12 bytes in UTF-8, so 16 holds them with the length
    // byte in front.
    unsigned char buffer[16] = {4, ' ', ' ', ' ', ' '};
    if (code != 0x3F3F3F3F) {
        buffer[1] = static_cast<unsigned char>(code >> 24);
        buffer[2] = static_cast<unsigned char>(code >> 16);
        buffer[3] = static_cast<unsigned char>(code >> 8);
        buffer[4] = static_cast<unsigned char>(code);
    } else {
        std::memset(buffer + 1, 0, 4);
    }
    MacRomanToUTF8InPlace(buffer, sizeof buffer);
    return PascalStringToString(buffer);
}

}  // namespace Utilities

void stringToHFSUniStr255(HFSUniStr255& record, const std::string& utf8)
{
    auto units = Utilities::Detail::UTF8ToUTF16Units(utf8);
    if (!units) {
        record.length = 0;
        ThrowBadNameRecord();
    }
    // Stored before the limits are checked: when the next line throws, no unit has been copied and
    // the record is not usable.
    record.length = static_cast<uint16_t>(units->size());
    // Both limits are needed: 200 characters of three bytes each are only 200 units but 600 bytes.
    if (units->size() > kMaxNameUnits || utf8.size() > kMaxFileNameBytes) ThrowBadNameRecord();
    for (size_t i = 0; i < units->size(); ++i) record.unicode[i] = static_cast<UniChar>((*units)[i]);
}

namespace boost {
// Reports a bad name with the exception type lexical_cast uses for any failed conversion; units
// past record.length are not set here.
template <>
HFSUniStr255 lexical_cast<HFSUniStr255, std::string>(const std::string& name)
{
    HFSUniStr255 record;
    stringToHFSUniStr255(record, name);
    return record;
}
}  // namespace boost
