// The named text conversions the rest of the system calls: UTF-8 (the
// system's own text) to and from the encoding of a server's names and
// commands (the "PreferredEncoding" setting), with or without a Mac Roman
// fall-back or a substitute character; UTF-8 to and from strings and UTF-16;
// length-prefixed strings, also in place; file-system name records; and
// four-character codes. Every conversion but IsASCII, the lossy one and the
// C-string-to-name-record one goes through the transcoding of transcoding.h,
// all or nothing, raising TextEncodingError on failure.
#pragma once

#include "core/transcoding.h"

#include <boost/lexical_cast.hpp>

#include <cstdint>
#include <string>

// The file system's name record: a length and at most 255 UTF-16 units.
struct HFSUniStr255 {
    uint16_t length;
    UniChar unicode[255];
};

// A four-character code: four Mac Roman characters, the first in the most
// significant byte; '????' (0x3F3F3F3F) stands for no code.
typedef uint32_t OSType;

// The longest file-system name on Linux, in bytes of UTF-8.
inline constexpr size_t kMaxFileNameBytes = 255;

namespace Utilities {

// ---- Tests (never throw) ----

bool IsValidUTF8(const char* bytes, size_t length);
// No byte has its high bit set; true for no bytes.
bool IsASCII(const char* bytes, size_t length);

// ---- Server text ----

std::string ToPreferredEncoding(const std::string& utf8);
std::string FromPreferredEncoding(const std::string& text);
// Text that is not valid in the preferred encoding is read as Mac Roman.
std::string FromPreferredEncodingOrMacRoman(const std::string& text);
std::string FromEncoding(const std::string& text, TextEncoding encoding);
std::string FromEncodingOrMacRoman(const std::string& text, TextEncoding encoding);
std::string FromMacRoman(const std::string& text);
std::string FromUTF8OrMacRoman(const std::string& text);
// Each character the preferred encoding lacks becomes '_'; the result ends at
// the first NUL. Raises only when the text is not UTF-8.
std::string ToPreferredEncodingLossy(const std::string& utf8);

// ---- Strings and UTF-16 ----

// UTF-16 units, two bytes each in the machine's order.
std::string UTF8ToUTF16(const std::string& utf8);
CFStringRef UTF8ToCFString(const std::string& utf8);
CFStringRef StringToCFString(const std::string& text, const TextEncodingList& encodings, TextEncoding targetEncoding);
std::string CFStringToUTF8(const CFStringRef& string);
std::string CFStringToString(const CFStringRef& string, TextEncoding encoding);
std::string UniCharsToString(const UniChar* units, size_t count, TextEncoding encoding);

// ---- Length-prefixed strings ----

// The text bytes as they are.
std::string PascalStringToString(ConstStringPtr pascalString);
std::string PascalStringFromUTF8OrMacRoman(ConstStringPtr pascalString);
// The bytes as they are, into a buffer of bufferSize bytes (length byte included).
StringPtr StringToPascalString(const std::string& text, StringPtr buffer, size_t bufferSize);
// In place; a result that does not fit leaves the buffer unchanged and raises.
StringPtr MacRomanToUTF8InPlace(StringPtr buffer, size_t bufferSize);
StringPtr UTF8ToMacRomanInPlace(StringPtr buffer, size_t bufferSize);
StringPtr ToUTF8InPlace(StringPtr buffer, TextEncoding encoding, size_t bufferSize);

// ---- File-system names ----

// 0, or -8757 when the text is not UTF-8 (length 0, units untouched). A
// longer name is cut to the longest run of whole characters that fits both
// the record (255 units) and a Linux name (255 bytes of UTF-8), so a cut
// never splits a surrogate pair or a UTF-8 sequence.
int32_t CStringToHFSUniStr255(const char* utf8, uint16_t* length, UniChar* units);
// The UTF-8 form (normalized) and a NUL, into output of at least 766 bytes.
// Raises TextEncodingError (target UTF-8) when the units do not convert or
// their form would not fit those 766 bytes.
void HFSUniStr255ToCString(uint16_t length, const UniChar* units, char* output);

// ---- Four-character codes ----

OSType FourCharCodeFromString(const std::string& utf8);
std::string FourCharCodeToString(OSType code);

}  // namespace Utilities

// Fills the record from UTF-8 text, or raises boost::bad_lexical_cast when
// the name is longer than 255 units or 255 bytes (a Linux name), or is not
// UTF-8; the record must then not be used.
void stringToHFSUniStr255(HFSUniStr255& record, const std::string& utf8);

namespace boost {
// boost::lexical_cast<HFSUniStr255>(name) converts with stringToHFSUniStr255.
template <>
HFSUniStr255 lexical_cast<HFSUniStr255, std::string>(const std::string& name);
}  // namespace boost
