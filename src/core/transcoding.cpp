/*
 * Moves text through one middle form: input becomes UTF-16, is normalized and held as a UTF-8
 * string, which is then encoded into the target. The TryConvertToCanonicalForm overloads do the
 * first half and Detail::TryConvertFromCanonicalForm the second; TryTranscode chains them, and
 * Transcode turns an empty result into a thrown TextEncodingError. The normalization form and the
 * preferred encoding are read from the settings when needed, so a settings change can alter the
 * output or the error code for the same input.
 */
#include "core/transcoding.h"

#include "core/assertion.h"
#include "core/text_encoding_converters.h"
#include "core/text_encoding_settings.h"
#include "core/throw_with_backtrace.h"

#include <algorithm>
#include <cstring>

namespace Utilities {

namespace {

constexpr int32_t kServerTextEncodingErrorCode = -21019;
constexpr int32_t kOtherTextEncodingErrorCode = -21020;

// Form 2 has no case of its own and reaches C through the default, as does any number above 3, so
// a stray setting such as 7 still normalizes.
Detail::NormalizationForm CurrentForm()
{
    switch (CurrentNormalizationForm()) {
    case 0: return Detail::NormalizationForm::D;
    case 1: return Detail::NormalizationForm::KD;
    case 3: return Detail::NormalizationForm::KC;
    default: return Detail::NormalizationForm::C;
    }
}

// The canonical form of decoded UTF-16 text: normalized, then held as a string.
CFStringRef CanonicalFromUnits(std::u16string_view units)
{
    // Normalizing can decide whether a later encoding succeeds: under form C the units U+0065
    // U+0301 become the single U+00E9, which ISO 8859-1 has, while it lacks U+0301.
    auto normalized = Detail::Normalize(units, CurrentForm());
    if (!normalized) return {};
    auto utf8 = Detail::UTF16UnitsToUTF8(*normalized);
    if (!utf8) return {};
    return platform::String::Create(*utf8);
}

// The function name is passed in because __func__ in this body would name RequireTarget and not
// the caller whose precondition failed.
void RequireTarget(TextEncoding targetEncoding, const char* condition, const char* function)
{
    if (targetEncoding == encodingUnknown) AssertionFailed(condition, function, __FILE__, __LINE__);
}

}  // namespace

// The setting is compared once, while the error is built; changing the preferred encoding
// afterwards does not alter the code it carries.
TextEncodingError::TextEncodingError(TextEncoding targetEncoding)
    : OSError(targetEncoding == CurrentPreferredEncoding() ? kServerTextEncodingErrorCode
                                                            : kOtherTextEncodingErrorCode)
{
}

// ---- Into the canonical form ----

CFStringRef TryConvertToCanonicalForm(const char* bytes, size_t length, const TextEncodingList& encodings)
{
    // A named local, because candidates may refer to it throughout the loop below.
    const TextEncodingList fallback(encodingFallback);
    const TextEncodingList& candidates = encodings == encodingUnknown ? fallback : encodings;
    std::string_view text(bytes, bytes == nullptr ? 0 : length);
    for (TextEncoding candidate : candidates) {
        // The first candidate that decodes settles the result: if its units then fail to
        // normalize, the empty reference is returned and later candidates are not tried. Order
        // matters for the same reason. With ISO 8859-1 listed before UTF-8, the bytes C3 A9 come
        // out as two characters and never as the one that UTF-8 would give.
        if (auto units = Detail::DecodeText(text, candidate)) return CanonicalFromUnits(*units);
    }
    return {};
}

CFStringRef TryConvertToCanonicalForm(const std::string& text, const TextEncodingList& encodings)
{
    return TryConvertToCanonicalForm(text.data(), text.size(), encodings);
}

CFStringRef TryConvertToCanonicalForm(ConstStringPtr pascalString, const TextEncodingList& encodings)
{
    // The length byte is read first, so the pointer must not be null. The bytes 3, 'a', 'b', 'c'
    // pass on a pointer to 'a' and the length 3.
    return TryConvertToCanonicalForm(reinterpret_cast<const char*>(pascalString + 1), pascalString[0], encodings);
}

CFStringRef TryConvertToCanonicalForm(const UniChar* units, size_t count)
{
    std::u16string text(count, u'\0');
    // UniChar and char16_t are distinct types of the same width, so the units are copied one by
    // one with their values unchanged.
    for (size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(units[i]);
    return CanonicalFromUnits(text);
}

bool IsConvertibleToCanonicalForm(const char* bytes, size_t length, const TextEncodingList& encodings)
{
    // This does the whole conversion and drops the string; a caller that needs the text as well
    // saves work by calling TryConvertToCanonicalForm itself.
    return bool(TryConvertToCanonicalForm(bytes, length, encodings));
}

bool IsConvertibleToCanonicalForm(const std::string& text, const TextEncodingList& encodings)
{
    return bool(TryConvertToCanonicalForm(text, encodings));
}

// Only decoding is tested here, without the normalization that IsConvertibleToCanonicalForm
// includes. The result is an empty list when no candidate passes.
TextEncodingList FilterDecodableEncodings(const std::string& text, const TextEncodingList& encodings)
{
    TextEncodingList decodable;
    for (TextEncoding candidate : encodings) {
        // The unknown encoding always passes: it decodes as the fallback.
        if (candidate == encodingUnknown || Detail::DecodeText(text, candidate)) decodable.Add(candidate);
    }
    return decodable;
}

// ---- Out of the canonical form ----

namespace Detail {

boost::optional<std::string> TryConvertFromCanonicalForm(const CFStringRef& text, TextEncoding targetEncoding)
{
    // Checked before the text, so an unknown target is reported even when the text reference is
    // empty.
    RequireTarget(targetEncoding, "inTargetEncoding != U::encodingUnknown", __func__);
    if (!text) return boost::none;
    // The string already hands out UTF-8, so this target needs no trip through UTF-16 and no
    // converter.
    if (targetEncoding == encodingUTF8) return text->utf8();
    auto units = UTF8ToUTF16Units(text->utf8());
    if (!units) return boost::none;
    auto bytes = EncodeText(*units, targetEncoding);
    if (!bytes) return boost::none;
    return std::move(*bytes);
}

StringPtr TryConvertFromCanonicalForm(const CFStringRef& text, StringPtr buffer, size_t bufferSize,
                                      TextEncoding targetEncoding)
{
    // The encoded bytes sit in their own string before the buffer is touched. A bufferSize of 10
    // admits 9 of them, and 300 admits 255. Zero is tested ahead of the subtraction, since 0 - 1
    // would wrap to a huge size and let 255 bytes through.
    auto bytes = TryConvertFromCanonicalForm(text, targetEncoding);
    // The length byte counts at most 255, whatever size the caller claims.
    if (!bytes || bufferSize == 0 || bytes->size() > std::min<size_t>(bufferSize - 1, 255)) return nullptr;
    std::memcpy(buffer + 1, bytes->data(), bytes->size());
    // The cast loses nothing, as the size was held to 255 above.
    buffer[0] = static_cast<unsigned char>(bytes->size());
    return buffer;
}

std::string StringConversionTraits<std::string>::OptionalToString(const OptionalType& optional)
{
    if (!optional) AssertionFailed("this->is_initialized()", __func__, __FILE__, __LINE__);
    return *optional;
}

CFStringRef StringConversionTraits<CFStringRef>::OptionalToString(const OptionalType& optional)
{
    if (!optional) AssertionFailed("inOptional", __func__, __FILE__, __LINE__);
    return optional;
}

void ThrowTextEncodingError(TextEncoding targetEncoding)
{
    ThrowWithBacktrace(TextEncodingError(targetEncoding));
}

}  // namespace Detail

// ---- Transcoding ----

StringPtr TryTranscode(ConstStringPtr pascalString, const TextEncodingList& encodings, StringPtr buffer,
                       size_t bufferSize, TextEncoding targetEncoding)
{
    CFStringRef canonical = TryConvertToCanonicalForm(pascalString, encodings);
    if (!canonical) return nullptr;
    // When the list equals encodingUnknown, EffectiveTarget replaces the caller's target with the
    // fallback, so the bytes are written in the encoding they were read in.
    return Detail::TryConvertFromCanonicalForm(canonical, buffer, bufferSize,
                                               Detail::EffectiveTarget(encodings, targetEncoding));
}

StringPtr TryTranscode(const std::string& text, const TextEncodingList& encodings, StringPtr buffer,
                       size_t bufferSize, TextEncoding targetEncoding)
{
    CFStringRef canonical = TryConvertToCanonicalForm(text, encodings);
    if (!canonical) return nullptr;
    return Detail::TryConvertFromCanonicalForm(canonical, buffer, bufferSize,
                                               Detail::EffectiveTarget(encodings, targetEncoding));
}

boost::optional<std::string> TryTranscode(const CFStringRef& text, TextEncoding targetEncoding)
{
    // Tested here as well as in the callee, so that the failed assertion names this function.
    RequireTarget(targetEncoding, "inTargetEncoding != Utilities::encodingUnknown", __func__);
    return Detail::TryConvertFromCanonicalForm(text, targetEncoding);
}

boost::optional<std::string> TryTranscode(const UniChar* units, size_t count, TextEncoding targetEncoding)
{
    CFStringRef canonical = TryConvertToCanonicalForm(units, count);
    if (!canonical) return boost::none;
    return Detail::TryConvertFromCanonicalForm(canonical, targetEncoding);
}

StringPtr Transcode(ConstStringPtr pascalString, const TextEncodingList& encodings, StringPtr buffer,
                    size_t bufferSize, TextEncoding targetEncoding)
{
    StringPtr result = TryTranscode(pascalString, encodings, buffer, bufferSize, targetEncoding);
    // A null result covers input that does not decode, characters the target lacks and text too
    // long for the buffer, and all of them become the same error. It is built from the target the
    // caller gave, even where the fallback was used for the encoding.
    if (result == nullptr) Detail::ThrowTextEncodingError(targetEncoding);
    return result;
}

StringPtr Transcode(const std::string& text, const TextEncodingList& encodings, StringPtr buffer,
                    size_t bufferSize, TextEncoding targetEncoding)
{
    StringPtr result = TryTranscode(text, encodings, buffer, bufferSize, targetEncoding);
    if (result == nullptr) Detail::ThrowTextEncodingError(targetEncoding);
    return result;
}

std::string Transcode(const CFStringRef& text, TextEncoding targetEncoding)
{
    auto result = TryTranscode(text, targetEncoding);
    // An empty text reference throws too, since it yields no result, unlike a string that merely
    // has no characters.
    if (!result) Detail::ThrowTextEncodingError(targetEncoding);
    return *result;
}

std::string Transcode(const UniChar* units, size_t count, TextEncoding targetEncoding)
{
    auto result = TryTranscode(units, count, targetEncoding);
    if (!result) Detail::ThrowTextEncodingError(targetEncoding);
    return *result;
}

}  // namespace Utilities
