// Transcoding: the one way text moves between byte encodings and the
// system's strings. Bytes are decoded with the first workable encoding of a
// candidate list, the result is normalized into the canonical form (the
// normalization form of the "PreferredNormalizationForm" setting), and the
// canonical form is encoded into the target: every character or nothing.
//
// The Try forms answer an empty value on failure and change nothing else;
// Transcode answers the result or throws TextEncodingError.
#pragma once

#include "core/cf_holders.h"
#include "core/error.h"
#include "core/text_encoding.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// A length-prefixed string: the first byte holds the number of text bytes
// that follow (0 to 255).
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
// One UTF-16 unit.
typedef uint16_t UniChar;

namespace Utilities {

// A text that could not be converted into its target encoding: code -21019
// when the target is the current "PreferredEncoding" (the server's text
// encoding), -21020 otherwise.
class TextEncodingError : public OSError {
public:
    explicit TextEncodingError(TextEncoding targetEncoding);
};

// ---- Into the canonical form (an empty reference on failure) ----

CFStringRef TryConvertToCanonicalForm(const char* bytes, size_t length, const TextEncodingList& encodings);
CFStringRef TryConvertToCanonicalForm(const std::string& text, const TextEncodingList& encodings);
CFStringRef TryConvertToCanonicalForm(ConstStringPtr pascalString, const TextEncodingList& encodings);
// The units taken as they are (no candidates); an unpaired surrogate fails.
CFStringRef TryConvertToCanonicalForm(const UniChar* units, size_t count);

bool IsConvertibleToCanonicalForm(const char* bytes, size_t length, const TextEncodingList& encodings);
bool IsConvertibleToCanonicalForm(const std::string& text, const TextEncodingList& encodings);

// The candidates in which the text decodes by itself, in their order.
TextEncodingList FilterDecodableEncodings(const std::string& text, const TextEncodingList& encodings);

namespace Detail {

// ---- Out of the canonical form (the string is encoded as it is) ----

boost::optional<std::string> TryConvertFromCanonicalForm(const CFStringRef& text, TextEncoding targetEncoding);
// Writes the text after the buffer's length byte: null when it does not fit
// in bufferSize - 1 bytes (nor in the 255 a length byte can count), and the
// buffer is then left as it was.
StringPtr TryConvertFromCanonicalForm(const CFStringRef& text, StringPtr buffer, size_t bufferSize,
                                      TextEncoding targetEncoding);

// For each result kind: its optional form, and the value of a filled one
// (taking the value of an empty one is a failed assertion).
template <class T>
struct StringConversionTraits;

template <>
struct StringConversionTraits<std::string> {
    using OptionalType = boost::optional<std::string>;
    static std::string OptionalToString(const OptionalType& optional);
};

template <>
struct StringConversionTraits<CFStringRef> {
    using OptionalType = CFStringRef;
    static CFStringRef OptionalToString(const OptionalType& optional);
};

template <>
struct StringConversionTraits<StringPtr> {
    using OptionalType = StringPtr;  // callers test the pointer
    static StringPtr OptionalToString(const OptionalType& optional) { return optional; }
};

// What TryTranscode does for every candidate-list source: text of unknown
// encoding is read and written as the fallback encoding.
template <class T>
typename StringConversionTraits<T>::OptionalType TranscodeCanonical(const CFStringRef& canonical,
                                                                    TextEncoding targetEncoding);

[[noreturn]] void ThrowTextEncodingError(TextEncoding targetEncoding);

}  // namespace Detail

// ---- Transcoding: from a source with a candidate list to a result kind T
// (std::string in the target encoding, or CFStringRef, for which the target
// is not used) ----

template <class T>
typename Detail::StringConversionTraits<T>::OptionalType TryTranscode(const char* bytes, size_t length,
                                                                      const TextEncodingList& encodings,
                                                                      TextEncoding targetEncoding);
template <class T>
typename Detail::StringConversionTraits<T>::OptionalType TryTranscode(const std::string& text,
                                                                      const TextEncodingList& encodings,
                                                                      TextEncoding targetEncoding);
template <class T>
typename Detail::StringConversionTraits<T>::OptionalType TryTranscode(ConstStringPtr pascalString,
                                                                      const TextEncodingList& encodings,
                                                                      TextEncoding targetEncoding);

// Into a caller's length-prefixed buffer, which may be the source itself:
// the source is read completely before the buffer is written.
StringPtr TryTranscode(ConstStringPtr pascalString, const TextEncodingList& encodings, StringPtr buffer,
                       size_t bufferSize, TextEncoding targetEncoding);
StringPtr TryTranscode(const std::string& text, const TextEncodingList& encodings, StringPtr buffer,
                       size_t bufferSize, TextEncoding targetEncoding);

// Without candidates: a string encoded as it is, and UTF-16 units normalized first.
boost::optional<std::string> TryTranscode(const CFStringRef& text, TextEncoding targetEncoding);
boost::optional<std::string> TryTranscode(const UniChar* units, size_t count, TextEncoding targetEncoding);

// The throwing forms: the result, or TextEncodingError of the target the caller gave.
template <class T>
T Transcode(const char* bytes, size_t length, const TextEncodingList& encodings, TextEncoding targetEncoding);
template <class T>
T Transcode(const std::string& text, const TextEncodingList& encodings, TextEncoding targetEncoding);
template <class T>
T Transcode(ConstStringPtr pascalString, const TextEncodingList& encodings, TextEncoding targetEncoding);
StringPtr Transcode(ConstStringPtr pascalString, const TextEncodingList& encodings, StringPtr buffer,
                    size_t bufferSize, TextEncoding targetEncoding);
StringPtr Transcode(const std::string& text, const TextEncodingList& encodings, StringPtr buffer,
                    size_t bufferSize, TextEncoding targetEncoding);
std::string Transcode(const CFStringRef& text, TextEncoding targetEncoding);
std::string Transcode(const UniChar* units, size_t count, TextEncoding targetEncoding);

// ---- Template definitions ----

namespace Detail {

template <class T>
typename StringConversionTraits<T>::OptionalType TranscodeCanonical(const CFStringRef& canonical,
                                                                    TextEncoding targetEncoding)
{
    if (!canonical) return {};
    if constexpr (std::is_same_v<T, CFStringRef>) {
        return canonical;
    } else {
        return TryConvertFromCanonicalForm(canonical, targetEncoding);
    }
}

inline TextEncoding EffectiveTarget(const TextEncodingList& encodings, TextEncoding targetEncoding)
{
    return encodings == encodingUnknown ? encodingFallback : targetEncoding;
}

}  // namespace Detail

template <class T>
typename Detail::StringConversionTraits<T>::OptionalType TryTranscode(const char* bytes, size_t length,
                                                                      const TextEncodingList& encodings,
                                                                      TextEncoding targetEncoding)
{
    return Detail::TranscodeCanonical<T>(TryConvertToCanonicalForm(bytes, length, encodings),
                                         Detail::EffectiveTarget(encodings, targetEncoding));
}

template <class T>
typename Detail::StringConversionTraits<T>::OptionalType TryTranscode(const std::string& text,
                                                                      const TextEncodingList& encodings,
                                                                      TextEncoding targetEncoding)
{
    return Detail::TranscodeCanonical<T>(TryConvertToCanonicalForm(text, encodings),
                                         Detail::EffectiveTarget(encodings, targetEncoding));
}

template <class T>
typename Detail::StringConversionTraits<T>::OptionalType TryTranscode(ConstStringPtr pascalString,
                                                                      const TextEncodingList& encodings,
                                                                      TextEncoding targetEncoding)
{
    return Detail::TranscodeCanonical<T>(TryConvertToCanonicalForm(pascalString, encodings),
                                         Detail::EffectiveTarget(encodings, targetEncoding));
}

template <class T>
T Transcode(const char* bytes, size_t length, const TextEncodingList& encodings, TextEncoding targetEncoding)
{
    auto result = TryTranscode<T>(bytes, length, encodings, targetEncoding);
    if (!result) Detail::ThrowTextEncodingError(targetEncoding);
    return Detail::StringConversionTraits<T>::OptionalToString(result);
}

template <class T>
T Transcode(const std::string& text, const TextEncodingList& encodings, TextEncoding targetEncoding)
{
    auto result = TryTranscode<T>(text, encodings, targetEncoding);
    if (!result) Detail::ThrowTextEncodingError(targetEncoding);
    return Detail::StringConversionTraits<T>::OptionalToString(result);
}

template <class T>
T Transcode(ConstStringPtr pascalString, const TextEncodingList& encodings, TextEncoding targetEncoding)
{
    auto result = TryTranscode<T>(pascalString, encodings, targetEncoding);
    if (!result) Detail::ThrowTextEncodingError(targetEncoding);
    return Detail::StringConversionTraits<T>::OptionalToString(result);
}

}  // namespace Utilities
