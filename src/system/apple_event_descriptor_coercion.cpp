/*
 * Converts a descriptor's data from one type to another, with CoerceDescriptor as the way in. Each
 * family has a common middle form: numbers pass through Number, texts through UTF-8, and files
 * through a FileRef, so a new type needs one reader and one writer rather than a conversion for
 * each pair. The number and text helpers answer an impossible conversion with nullopt, which
 * becomes errAECoercionFail; the file helpers return codes of their own. Conversions between
 * numbers are refused when the value is out of range, not clipped.
 */
#include "system/apple_event_descriptor_coercion.h"

#include "core/error.h"
#include "core/text_conversion.h"
#include "system/alias.h"
#include "system/file_ref.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr OSErr kItemNotFound = -43;

// ---- Numbers ----

// Every value of the integer types fits here, 'ucom' included.
using Integer = __int128;

// isReal says which of the two values counts; the other stays 0.
struct Number {
    bool isReal = false;
    Integer integer = 0;
    double real = 0;
};

// Data of any other size is refused, not padded or cut. The copy is needed because the string's
// bytes may not be aligned for T.
template <class T>
std::optional<T> ReadExactly(const std::string& data)
{
    if (data.size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

template <class T>
std::string BytesOf(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Only these types convert to and from text.
bool IsIntegerType(DescType type)
{
    return type == typeSInt16 || type == typeSInt32 || type == typeUInt32 || type == typeSInt64 || type == typeUInt64;
}

// Boolean is left out here and added by CoercedBytes where it applies, so a boolean converts to
// and from numbers but not texts.
bool IsNumberType(DescType type)
{
    return IsIntegerType(type) || type == typeIEEE32BitFloatingPoint || type == typeIEEE64BitFloatingPoint;
}

bool IsTextType(DescType type)
{
    return type == typeChar || type == typeUTF8Text || type == typeUnicodeText || type == typeIntlText;
}

bool IsFileType(DescType type)
{
    return type == typeFSRef || type == typeAlias || type == typeFileURL;
}

template <class T>
std::optional<Number> IntegerOf(const std::string& data)
{
    auto value = ReadExactly<T>(data);
    if (!value) return std::nullopt;
    return Number{false, Integer(*value), 0};
}

std::optional<Number> ReadNumber(const AEDesc& source)
{
    const std::string& data = source.Data();
    switch (source.Type()) {
    case typeSInt16:
        return IntegerOf<int16_t>(data);
    case typeSInt32:
        return IntegerOf<int32_t>(data);
    case typeUInt32:
        return IntegerOf<uint32_t>(data);
    case typeSInt64:
        return IntegerOf<int64_t>(data);
    case typeUInt64:
        return IntegerOf<uint64_t>(data);
    case typeIEEE32BitFloatingPoint:
        // Widening a float to double is exact, so one real field serves both sizes.
        if (auto value = ReadExactly<float>(data)) return Number{true, 0, *value};
        return std::nullopt;
    case typeIEEE64BitFloatingPoint:
        if (auto value = ReadExactly<double>(data)) return Number{true, 0, *value};
        return std::nullopt;
    case typeBoolean:
        // Only the bytes 0 and 1 count as a boolean; any other value fails the coercion.
        if (auto value = ReadExactly<uint8_t>(data); value && *value <= 1) return Number{false, *value, 0};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A real that is whole and within the range of 128-bit integers.
std::optional<Integer> WholeValue(double real)
{
    // The largest 128-bit integer is about 1.7e38, so the limit of 1.0e38 keeps the cast below
    // within its range; casting a larger real would be undefined. 3.0 passes; 2.5, NaN and the
    // infinities do not.
    if (!std::isfinite(real) || std::trunc(real) != real || std::fabs(real) >= 1.0e38) return std::nullopt;
    return Integer(real);
}

template <class T>
std::optional<std::string> IntegerBytes(Integer value)
{
    // Both bounds are compared in 128 bits, so signed and unsigned types need no separate care:
    // 70000 is refused for int16_t, whose largest value is 32767, and -1 for the unsigned types.
    if (value < Integer(std::numeric_limits<T>::min()) || value > Integer(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return BytesOf(static_cast<T>(value));
}

std::optional<std::string> NumberBytes(const Number& number, DescType toType)
{
    if (toType == typeIEEE32BitFloatingPoint || toType == typeIEEE64BitFloatingPoint) {
        // An integer beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
        // Lost precision is accepted, while a range that does not fit is not.
        const double real = number.isReal ? number.real : static_cast<double>(number.integer);
        if (toType == typeIEEE64BitFloatingPoint) return BytesOf(real);
        // A finite value too large for a float is refused before the cast; infinities and NaN have
        // float forms and pass.
        if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max()) return std::nullopt;
        return BytesOf(static_cast<float>(real));
    }
    std::optional<Integer> value = number.isReal ? WholeValue(number.real) : number.integer;
    if (!value) return std::nullopt;
    switch (toType) {
    case typeSInt16:
        return IntegerBytes<int16_t>(*value);
    case typeSInt32:
        return IntegerBytes<int32_t>(*value);
    case typeUInt32:
        return IntegerBytes<uint32_t>(*value);
    case typeSInt64:
        return IntegerBytes<int64_t>(*value);
    case typeUInt64:
        return IntegerBytes<uint64_t>(*value);
    case typeBoolean:
        // Unlike a C++ conversion to bool, 2 does not become true; it fails.
        if (*value == 0 || *value == 1) return BytesOf(static_cast<uint8_t>(*value));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::string DecimalText(Integer value)
{
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest 128-bit value has no positive counterpart in the
    // signed type.
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : value;
    std::string digits;
    // The body runs at least once, so 0 gives "0". Digits come out lowest first and are put in
    // front: 120 yields 0, then 20, then 120.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
}

// A text that is one decimal integer (an optional sign, then digits).
std::optional<Integer> ParseDecimal(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // The largest 'ucom', 18446744073709551615, has 20 digits, and any 20 digits fit 128 bits, so
    // the loop cannot overflow. Leading zeros count toward the 20. An empty text or a lone sign is
    // refused here, a space or decimal point in the loop.
    if (i == text.size() || text.size() - i > 20) return std::nullopt;
    Integer value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// ---- Texts ----

std::optional<std::string> MacRomanToUTF8(std::string_view bytes)
{
    try {
        return Utilities::FromMacRoman(std::string(bytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> UTF8ToMacRoman(const std::string& text)
{
    try {
        return Utilities::CFStringToString(Utilities::UTF8ToCFString(text), Utilities::encodingMacRoman);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// UTF-16 units in the machine's order.
std::optional<std::string> UTF16ToUTF8(const std::string& data)
{
    // An odd byte count would leave half a unit at the end. The units are copied into a vector,
    // which is aligned for them, before they are converted.
    if (data.size() % 2 != 0) return std::nullopt;
    std::vector<UniChar> units(data.size() / 2);
    std::memcpy(units.data(), data.data(), data.size());
    try {
        return Utilities::UniCharsToString(units.data(), units.size(), Utilities::encodingUTF8);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> UTF8ToUTF16(const std::string& text)
{
    try {
        return Utilities::UTF8ToUTF16(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The text of a text descriptor, in UTF-8.
std::optional<std::string> ReadText(const AEDesc& source)
{
    const std::string& data = source.Data();
    switch (source.Type()) {
    case typeChar:
        // Strictly Mac Roman, whereas GetDescString tries UTF-8 first on the same type. The bytes
        // C3 A9 become two characters here and one there.
        return MacRomanToUTF8(data);
    case typeUTF8Text:
        // Checked because the data is passed on unchanged and the writers in TextBytes take it to
        // be valid UTF-8.
        if (Utilities::IsValidUTF8(data.data(), data.size())) return data;
        return std::nullopt;
    case typeUnicodeText:
        return UTF16ToUTF8(data);
    case typeIntlText: {
        uint16_t script = 0;
        if (data.size() < 4) return std::nullopt;
        std::memcpy(&script, data.data(), sizeof script);
        // Only script 0, Roman, can be decoded as Mac Roman. The language code in the next two
        // bytes is ignored.
        if (script != 0) return std::nullopt;
        return MacRomanToUTF8(std::string_view(data).substr(4));
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string> TextBytes(const std::string& utf8, DescType toType)
{
    switch (toType) {
    case typeChar:
        return UTF8ToMacRoman(utf8);
    case typeUTF8Text:
        return utf8;
    case typeUnicodeText:
        return UTF8ToUTF16(utf8);
    case typeIntlText:
        // Four zero bytes stand for script 0 and language 0, the header that ReadText expects and
        // skips.
        if (auto roman = UTF8ToMacRoman(utf8)) return std::string(4, '\0') + *roman;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// ---- Files ----

// The item a file descriptor names; -43 when it is gone.
OSErr ReadFileItem(const AEDesc& source, std::optional<Utilities::FileRef>& item)
{
    const std::string& data = source.Data();
    try {
        switch (source.Type()) {
        case typeFSRef:
            // A relative path would depend on the current folder, and a NUL would end the path
            // early in C functions.
            if (data.empty() || data[0] != '/' || data.find('\0') != std::string::npos) return errAECoercionFail;
            item.emplace(data, false);
            return 0;
        case typeFileURL: {
            auto url = platform::Url::Create(data);
            // A URL that does not parse or that gives no file path cannot name an item.
            if (!url || !url->filePath()) return errAECoercionFail;
            item.emplace(url, false);
            return 0;
        }
        case typeAlias:
            item = Utilities::Alias(std::vector<uint8_t>(data.begin(), data.end())).Resolve();
            // Returning 0 promises that item is set; CoerceFile dereferences it on the strength of
            // that.
            return item ? 0 : kItemNotFound;
        default:
            return errAECoercionFail;
        }
    } catch (const NumericError& error) {
        // A numeric error keeps its own code, so the caller can tell why the file could not be
        // reached; other exceptions become the general coercion failure.
        return static_cast<OSErr>(error.GetCode());
    } catch (const std::exception&) {
        return errAECoercionFail;
    }
}

OSErr FileBytes(const Utilities::FileRef& item, DescType toType, std::string& bytes)
{
    try {
        switch (toType) {
        case typeFSRef:
            bytes = item.GetPath();
            return 0;
        case typeFileURL:
            bytes = item.GetURLString();
            return 0;
        case typeAlias: {
            // Making an alias works on the item itself and may raise, which the handlers below
            // turn into a code.
            const Utilities::Alias alias(item);
            bytes.assign(alias.GetRecord().begin(), alias.GetRecord().end());
            return 0;
        }
        default:
            return errAECoercionFail;
        }
    } catch (const NumericError& error) {
        return static_cast<OSErr>(error.GetCode());
    } catch (const std::exception&) {
        return errAECoercionFail;
    }
}

// The file is resolved to an item first and then written in the new form, so any of the three file
// types can become either of the others.
OSErr CoerceFile(const AEDesc& source, DescType toType, AEDesc& result)
{
    std::optional<Utilities::FileRef> item;
    if (OSErr error = ReadFileItem(source, item)) return error;
    std::string bytes;
    if (OSErr error = FileBytes(*item, toType, bytes)) return error;
    result = AEDesc(toType, bytes);
    return 0;
}

std::optional<std::string> CoercedBytes(const AEDesc& source, DescType toType)
{
    const DescType from = source.Type();
    // These two types carry their value in the type alone, so the data must be empty. They become
    // a boolean only; going on to a number takes a second coercion.
    if ((from == typeTrue || from == typeFalse) && toType == typeBoolean && source.Data().empty()) {
        return BytesOf(static_cast<uint8_t>(from == typeTrue));
    }
    const bool fromNumber = IsNumberType(from) || from == typeBoolean;
    const bool toNumber = IsNumberType(toType) || toType == typeBoolean;
    if (fromNumber && toNumber) {
        if (auto number = ReadNumber(source)) return NumberBytes(*number, toType);
        return std::nullopt;
    }
    if (IsTextType(from) && IsTextType(toType)) {
        if (auto text = ReadText(source)) return TextBytes(*text, toType);
        return std::nullopt;
    }
    // Only integers are written as text: a real fails here even when it is whole.
    if (IsIntegerType(from) && IsTextType(toType)) {
        if (auto number = ReadNumber(source)) return TextBytes(DecimalText(number->integer), toType);
        return std::nullopt;
    }
    // The text "42" is parsed to 42 and range-checked by NumberBytes for the wanted type; "70000"
    // fails for 'shor'. Text does not become a real or a boolean.
    if (IsTextType(from) && IsIntegerType(toType)) {
        auto text = ReadText(source);
        auto value = text ? ParseDecimal(*text) : std::nullopt;
        if (value) return NumberBytes(Number{false, *value, 0}, toType);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

OSErr CoerceDescriptor(const AEDesc& source, DescType toType, AEDesc& result)
{
    // Built in a local and assigned at the end, so source is still intact while it is read even if
    // result is the same object.
    AEDesc coerced;
    OSErr error = errAECoercionFail;
    if (source.Type() == toType) {
        coerced = source;
        error = 0;
    } else if (toType == typeAEList) {
        // Anything that is not a list already becomes a list of one item, a record included. This
        // test comes before the one that turns lists and records away.
        coerced = AEDesc::MakeList();
        coerced.Append(source);
        error = 0;
    } else if (!source.IsList() && !source.IsRecord()) {
        if (IsFileType(source.Type()) && IsFileType(toType)) {
            error = CoerceFile(source, toType, coerced);
        } else if (auto bytes = CoercedBytes(source, toType)) {
            coerced = AEDesc(toType, *bytes);
            error = 0;
        }
    }
    // On failure result becomes the null descriptor, so no earlier content is left to be taken for
    // an answer.
    result = error == 0 ? std::move(coerced) : AEDesc();
    return error;
}
