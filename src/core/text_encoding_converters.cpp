#include "core/text_encoding_converters.h"

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Utilities::Detail {

namespace {

enum class Backend { ICU, Iconv, UTF16, HZ };

struct ConverterName {
    uint32_t encoding;
    Backend backend;
    const char* name;
};

// Every encoding the system converts: the offered ones (but Mac Korean, which
// neither ICU nor glibc knows), the platform's UTF-16 and plain ASCII.
//
// ICU converts the single-byte encodings and GB 18030. Its Windows code pages
// keep the bytes Microsoft leaves unassigned (0x81 in code page 1252...) as
// the C1 control of the same value, so a server name holding such a byte
// still reads, and converts back to the same bytes for a rename or a delete.
// glibc converts the other East Asian encodings: its tables are the standard
// ones, where ICU's carry vendor variants (and its Shift JIS swaps the
// controls 0x1A, 0x1C and 0x7F). Shift JIS is read as Windows' code page 932,
// the form servers use, which keeps ASCII whole (plain JIS X 0201 turns the
// backslash and the tilde into yen and overline signs). HZ is framed here
// around glibc's GB 2312.
constexpr ConverterName kConverters[] = {
    {0x0000, Backend::ICU, "macintosh"},
    {0x0003, Backend::ICU, nullptr},  // Mac Korean: no converter on this system
    {0x0007, Backend::ICU, "x-mac-cyrillic"},
    {0x001D, Backend::ICU, "x-mac-centraleurroman"},
    {0x0100, Backend::UTF16, nullptr},
    {0x0201, Backend::ICU, "ISO-8859-1"},
    {0x0202, Backend::ICU, "ISO-8859-2"},
    {0x0203, Backend::ICU, "ISO-8859-3"},
    {0x0204, Backend::ICU, "ISO-8859-4"},
    {0x0205, Backend::ICU, "ISO-8859-5"},
    {0x0206, Backend::ICU, "ISO-8859-6"},
    {0x0207, Backend::ICU, "ISO-8859-7"},
    {0x0208, Backend::ICU, "ISO-8859-8"},
    {0x0209, Backend::ICU, "ISO-8859-9"},
    {0x020A, Backend::ICU, "ISO-8859-10"},
    {0x020B, Backend::ICU, "ISO-8859-11"},
    {0x020D, Backend::ICU, "ISO-8859-13"},
    {0x020E, Backend::ICU, "ISO-8859-14"},
    {0x020F, Backend::ICU, "ISO-8859-15"},
    {0x041D, Backend::ICU, "windows-874"},
    {0x0422, Backend::Iconv, "CP949"},
    {0x0423, Backend::Iconv, "CP950"},
    {0x0500, Backend::ICU, "windows-1252"},
    {0x0501, Backend::ICU, "windows-1250"},
    {0x0502, Backend::ICU, "windows-1251"},
    {0x0503, Backend::ICU, "windows-1253"},
    {0x0504, Backend::ICU, "windows-1254"},
    {0x0505, Backend::ICU, "windows-1255"},
    {0x0506, Backend::ICU, "windows-1256"},
    {0x0507, Backend::ICU, "windows-1257"},
    {0x0508, Backend::ICU, "windows-1258"},
    {0x0600, Backend::ICU, "US-ASCII"},
    {0x0628, Backend::Iconv, "SHIFT_JISX0213"},
    {0x0632, Backend::ICU, "GB18030"},
    {0x0820, Backend::Iconv, "ISO-2022-JP"},
    {0x0840, Backend::Iconv, "ISO-2022-KR"},
    {0x0920, Backend::Iconv, "EUC-JP"},
    {0x0930, Backend::Iconv, "EUC-CN"},
    {0x0A01, Backend::Iconv, "CP932"},
    {0x0A02, Backend::ICU, "KOI8-R"},
    {0x0A03, Backend::Iconv, "BIG5"},
    {0x0A05, Backend::HZ, "EUC-CN"},
    {0x0A06, Backend::Iconv, "BIG5-HKSCS"},
    {0x0A08, Backend::ICU, "KOI8-U"},
    {0x08000100, Backend::ICU, "UTF-8"},
};

const ConverterName* FindConverter(TextEncoding encoding)
{
    for (const auto& converter : kConverters) {
        if (converter.encoding == encoding.value()) {
            if (converter.backend != Backend::UTF16 && converter.name == nullptr) return nullptr;
            return &converter;
        }
    }
    return nullptr;
}

constexpr const char* kHostUTF16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// ---- ICU ----

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first byte sequence or character that does
// not map.
ConverterPtr StrictICUConverter(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

// The strict converter of this thread for the name, reset for a new whole
// conversion. Opening one costs more than converting a file name (a listing
// converts every entry's), so each thread keeps one per encoding it used;
// they close when the thread ends. nullptr when ICU lacks the encoding.
UConverter* ThreadStrictICUConverter(const char* name)
{
    thread_local std::vector<std::pair<std::string, ConverterPtr>> converters;
    for (auto& [known, converter] : converters) {
        if (known != name) continue;
        ucnv_reset(converter.get());
        return converter.get();
    }
    ConverterPtr opened = StrictICUConverter(name);
    if (!opened) return nullptr;
    converters.emplace_back(name, std::move(opened));
    return converters.back().second.get();
}

std::optional<std::u16string> ICUDecode(std::string_view bytes, const char* name)
{
    UConverter* converter = ThreadStrictICUConverter(name);
    if (converter == nullptr) return std::nullopt;
    if (bytes.empty()) return std::u16string();
    // Measured first, then filled.
    UErrorCode status = U_ZERO_ERROR;
    int32_t length =
        ucnv_toUChars(converter, nullptr, 0, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string text(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    ucnv_reset(converter);
    ucnv_toUChars(converter, text.data(), length + 1, bytes.data(), static_cast<int32_t>(bytes.size()),
                  &status);
    if (U_FAILURE(status)) return std::nullopt;
    return text;
}

std::optional<std::string> ICUEncode(std::u16string_view text, UConverter* converter)
{
    if (text.empty()) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    int32_t length =
        ucnv_fromUChars(converter, nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string bytes(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    ucnv_fromUChars(converter, bytes.data(), length + 1, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return bytes;
}

std::optional<std::string> ICUEncodeLossy(std::u16string_view text, const char* name, char lossByte)
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) return std::nullopt;
    const UChar substitute[] = {static_cast<UChar>(static_cast<unsigned char>(lossByte))};
    ucnv_setSubstString(converter.get(), substitute, 1, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return ICUEncode(text, converter.get());
}

// ---- glibc iconv ----

struct IconvHandle {
    iconv_t handle;
    explicit IconvHandle(iconv_t h) : handle(h) {}
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    ~IconvHandle()
    {
        if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
    }
    bool valid() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

// Runs the whole input through iconv; an input character that the target
// lacks ends the conversion with nothing.
std::optional<std::string> IconvConvert(const char* to, const char* from, std::string_view input)
{
    IconvHandle descriptor(iconv_open(to, from));
    if (!descriptor.valid()) return std::nullopt;
    iconv_t cd = descriptor.handle;
    std::string output;
    std::vector<char> buffer(std::max<size_t>(64, input.size() * 4));
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    bool flushing = false;
    for (;;) {
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        size_t result = flushing ? iconv(cd, nullptr, nullptr, &out, &outLeft)
                                 : iconv(cd, &in, &inLeft, &out, &outLeft);
        int error = result == static_cast<size_t>(-1) ? errno : 0;
        output.append(buffer.data(), static_cast<size_t>(out - buffer.data()));
        if (error == E2BIG) continue;
        if (error != 0) return std::nullopt;  // EILSEQ, or EINVAL: an incomplete sequence at the end
        if (flushing) break;
        flushing = true;  // write out what a stateful converter still holds
    }
    return output;
}

std::string_view AsBytes(std::u16string_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

size_t CharacterWidth(std::u16string_view text, size_t i)
{
    const char16_t unit = text[i];
    return (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
}

// glibc writes some characters that its target lacks as a look-alike which
// reads back as another character (Shift JIS's wave dash and minus sign as
// the fullwidth tilde and hyphen-minus, Shift JIS X 0213's backslash and
// tilde as the yen sign and the overline), so a name would change on a
// round trip. A text is taken only when its bytes read back as the text.
std::optional<std::string> IconvEncodeExact(std::u16string_view text, const char* name)
{
    auto bytes = IconvConvert(name, kHostUTF16, AsBytes(text));
    if (!bytes) return std::nullopt;
    auto back = IconvConvert(kHostUTF16, name, *bytes);
    if (!back || *back != AsBytes(text)) return std::nullopt;
    return bytes;
}

// As above, with the loss byte for each character that does not come back.
std::optional<std::string> IconvEncodeLossy(std::u16string_view text, const char* name, char lossByte)
{
    if (auto bytes = IconvEncodeExact(text, name)) return bytes;
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
        const size_t width = CharacterWidth(text, i);
        auto one = IconvEncodeExact(text.substr(i, width), name);
        bytes += one ? *one : std::string(1, lossByte);
        i += width;
    }
    return bytes;
}

std::optional<std::u16string> BytesToUnits(std::string_view bytes)
{
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units(bytes.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), bytes.data(), bytes.size());
    return units;
}

// ---- HZ: GB 2312 text framed in 7-bit ASCII ----
//
// In ASCII mode "~~" is a tilde, "~{" enters GB mode and "~" before a line
// feed joins two lines; in GB mode each character is two bytes from 0x21 to
// 0x7E (its GB 2312 bytes less their high bits) and "~}" returns to ASCII.
// The encoder always ends in ASCII mode, so that text appended to the result
// (a command's line end) is not read as GB 2312.

std::optional<std::u16string> HZDecode(std::string_view bytes, const char* gbName)
{
    std::u16string text;
    std::string gbRun;  // the GB 2312 bytes of the current GB-mode run
    auto endRun = [&] {
        if (gbRun.empty()) return true;
        auto units = IconvConvert(kHostUTF16, gbName, gbRun);
        if (!units) return false;
        auto decoded = BytesToUnits(*units);
        if (!decoded) return false;
        text += *decoded;
        gbRun.clear();
        return true;
    };
    bool gbMode = false;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool hasNext = i + 1 < bytes.size();
        const auto next = hasNext ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if (!gbMode) {
            if (byte >= 0x80) return std::nullopt;
            if (byte != '~') {
                text.push_back(static_cast<char16_t>(byte));
                ++i;
                continue;
            }
            if (!hasNext) return std::nullopt;
            if (next == '~') {
                text.push_back(u'~');
            } else if (next == '{') {
                gbMode = true;
            } else if (next != '\n') {
                return std::nullopt;
            }
            i += 2;
        } else {
            if (byte == '~' && next == '}') {
                if (!endRun()) return std::nullopt;
                gbMode = false;
            } else {
                if (!hasNext || byte < 0x21 || byte > 0x7E || next < 0x21 || next > 0x7E) return std::nullopt;
                gbRun.push_back(static_cast<char>(byte | 0x80));
                gbRun.push_back(static_cast<char>(next | 0x80));
            }
            i += 2;
        }
    }
    if (!endRun()) return std::nullopt;  // text may end in GB mode
    return text;
}

std::optional<std::string> HZEncode(std::u16string_view text, const char* gbName, std::optional<char> lossByte)
{
    std::string bytes;
    bool gbMode = false;
    auto toASCII = [&] {
        if (gbMode) bytes += "~}";
        gbMode = false;
    };
    for (size_t i = 0; i < text.size();) {
        const char16_t unit = text[i];
        const size_t width = (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
        if (unit < 0x80) {
            toASCII();
            bytes += unit == u'~' ? std::string("~~") : std::string(1, static_cast<char>(unit));
        } else {
            auto gb = IconvConvert(gbName, kHostUTF16, AsBytes(text.substr(i, width)));
            if (gb && gb->size() == 2 && static_cast<unsigned char>((*gb)[0]) >= 0xA1 &&
                static_cast<unsigned char>((*gb)[1]) >= 0xA1) {
                if (!gbMode) bytes += "~{";
                gbMode = true;
                bytes.push_back(static_cast<char>((*gb)[0] & 0x7F));
                bytes.push_back(static_cast<char>((*gb)[1] & 0x7F));
            } else {
                if (!lossByte) return std::nullopt;
                toASCII();
                bytes.push_back(*lossByte);
            }
        }
        i += width;
    }
    toASCII();
    return bytes;
}

bool HasUnpairedSurrogate(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CanConvertEncoding(TextEncoding encoding)
{
    const ConverterName* converter = FindConverter(encoding);
    if (converter == nullptr) return false;
    switch (converter->backend) {
    case Backend::UTF16:
        return true;
    case Backend::ICU:
        return StrictICUConverter(converter->name) != nullptr;
    case Backend::Iconv:
    case Backend::HZ:
        return IconvHandle(iconv_open(kHostUTF16, converter->name)).valid();
    }
    return false;
}

std::optional<std::u16string> DecodeText(std::string_view bytes, TextEncoding encoding)
{
    const ConverterName* converter = FindConverter(encoding);
    if (converter == nullptr) return std::nullopt;
    switch (converter->backend) {
    case Backend::UTF16: {
        auto units = BytesToUnits(bytes);
        if (!units || HasUnpairedSurrogate(*units)) return std::nullopt;
        return units;
    }
    case Backend::ICU:
        return ICUDecode(bytes, converter->name);
    case Backend::Iconv: {
        auto units = IconvConvert(kHostUTF16, converter->name, bytes);
        if (!units) return std::nullopt;
        return BytesToUnits(*units);
    }
    case Backend::HZ:
        return HZDecode(bytes, converter->name);
    }
    return std::nullopt;
}

std::optional<std::string> EncodeText(std::u16string_view text, TextEncoding encoding)
{
    const ConverterName* converter = FindConverter(encoding);
    if (converter == nullptr || HasUnpairedSurrogate(text)) return std::nullopt;
    switch (converter->backend) {
    case Backend::UTF16:
        return std::string(AsBytes(text));
    case Backend::ICU: {
        UConverter* icu = ThreadStrictICUConverter(converter->name);
        if (icu == nullptr) return std::nullopt;
        return ICUEncode(text, icu);
    }
    case Backend::Iconv:
        return IconvEncodeExact(text, converter->name);
    case Backend::HZ:
        return HZEncode(text, converter->name, std::nullopt);
    }
    return std::nullopt;
}

std::optional<std::string> EncodeTextLossy(std::u16string_view text, TextEncoding encoding, char lossByte)
{
    const ConverterName* converter = FindConverter(encoding);
    if (converter == nullptr) return std::nullopt;
    switch (converter->backend) {
    case Backend::UTF16:
        return std::string(AsBytes(text));
    case Backend::ICU:
        return ICUEncodeLossy(text, converter->name, lossByte);
    case Backend::Iconv:
        return IconvEncodeLossy(text, converter->name, lossByte);
    case Backend::HZ:
        return HZEncode(text, converter->name, lossByte);
    }
    return std::nullopt;
}

std::optional<std::u16string> Normalize(std::u16string_view text, NormalizationForm form)
{
    if (HasUnpairedSurrogate(text)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = nullptr;
    switch (form) {
    case NormalizationForm::D: normalizer = unorm2_getNFDInstance(&status); break;
    case NormalizationForm::KD: normalizer = unorm2_getNFKDInstance(&status); break;
    case NormalizationForm::C: normalizer = unorm2_getNFCInstance(&status); break;
    case NormalizationForm::KC: normalizer = unorm2_getNFKCInstance(&status); break;
    }
    if (normalizer == nullptr || U_FAILURE(status)) return std::nullopt;
    if (text.empty()) return std::u16string();
    int32_t length = unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string result(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), result.data(), length + 1, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return result;
}

std::optional<std::u16string> UTF8ToUTF16Units(std::string_view utf8)
{
    if (utf8.empty()) return std::u16string();
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string units(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), length + 1, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return units;
}

std::optional<std::string> UTF16UnitsToUTF8(std::u16string_view units)
{
    if (units.empty()) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string utf8(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), length + 1, nullptr, units.data(), static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return utf8;
}

}  // namespace Utilities::Detail
