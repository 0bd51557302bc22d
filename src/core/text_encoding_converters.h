// The converters behind the transcoding: bytes in one of the supported
// encodings to UTF-16 and back, strictly (a byte sequence or character that
// does not map makes the whole conversion fail), and Unicode normalization.
// ICU converts the single-byte encodings, UTF-8 and GB 18030 and normalizes;
// glibc's iconv converts the other East Asian encodings (see the table in the
// source for why).
#pragma once

#include "core/text_encoding.h"

#include <optional>
#include <string>
#include <string_view>

namespace Utilities::Detail {

// Whether a converter exists for the encoding.
bool CanConvertEncoding(TextEncoding encoding);

// The bytes read in the encoding; nothing when any byte sequence is invalid
// or unmapped, or when the encoding has no converter.
std::optional<std::u16string> DecodeText(std::string_view bytes, TextEncoding encoding);

// The text written in the encoding; nothing when any character has no
// representation in it (no substitutes), when the text holds an unpaired
// surrogate, or when the encoding has no converter.
std::optional<std::string> EncodeText(std::u16string_view text, TextEncoding encoding);

// The text written in the encoding with one lossByte for each character the
// encoding lacks; nothing only when the encoding has no converter.
std::optional<std::string> EncodeTextLossy(std::u16string_view text, TextEncoding encoding, char lossByte);

// The platform's normalization-form numbers.
enum class NormalizationForm : unsigned int { D = 0, KD = 1, C = 2, KC = 3 };

// The text brought into the form; nothing when it holds an unpaired surrogate.
std::optional<std::u16string> Normalize(std::u16string_view text, NormalizationForm form);

// UTF-8 to UTF-16 and back, strictly (malformed UTF-8 or an unpaired
// surrogate gives nothing).
std::optional<std::u16string> UTF8ToUTF16Units(std::string_view utf8);
std::optional<std::string> UTF16UnitsToUTF8(std::u16string_view units);

}  // namespace Utilities::Detail
