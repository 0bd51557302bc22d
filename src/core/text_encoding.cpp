#include "core/text_encoding.h"

#include "core/text_encoding_converters.h"

#include <algorithm>

namespace Utilities {

namespace {

constexpr uint32_t Tag(const char (&code)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

constexpr OfferedTextEncoding kOfferedEncodings[] = {
    {0x0000, Tag("eMRm")},      // Mac Roman
    {0x0500, Tag("eWL1")},      // Windows Latin 1 (1252)
    {0x08000100, Tag("eUTF")},  // UTF-8
    {0x0201, Tag("eIL1")},      // ISO 8859-1
    {0x0202, Tag("eIL2")},
    {0x0203, Tag("eIL3")},
    {0x0204, Tag("eIL4")},
    {0x0205, Tag("eICy")},      // ISO 8859-5, Cyrillic
    {0x0206, Tag("eIAr")},      // ISO 8859-6, Arabic
    {0x0207, Tag("eIGr")},      // ISO 8859-7, Greek
    {0x0208, Tag("eIHb")},      // ISO 8859-8, Hebrew
    {0x0209, Tag("eIL5")},      // ISO 8859-9, Latin 5
    {0x020A, Tag("eIL6")},      // ISO 8859-10, Latin 6
    {0x020B, Tag("eITh")},      // ISO 8859-11, Thai
    {0x020D, Tag("eIL7")},      // ISO 8859-13, Latin 7
    {0x020E, Tag("eIL8")},      // ISO 8859-14, Latin 8
    {0x020F, Tag("eIL9")},      // ISO 8859-15, Latin 9
    {0x0820, Tag("eIJP")},      // ISO-2022-JP
    {0x0920, Tag("eEUC")},      // EUC-JP
    {0x0A01, Tag("eJIS")},      // Shift JIS
    {0x0A02, Tag("eKOI")},      // KOI8-R
    {0x0A03, Tag("eBg5")},      // Big5
    {0x0930, Tag("eGB2")},      // EUC-CN (GB 2312)
    {0x0A05, Tag("eHZG")},      // HZ-GB-2312
    {0x0632, Tag("eGB1")},      // GB 18030
    {0x0840, Tag("eIKR")},      // ISO-2022-KR
    {0x0628, Tag("eJSX")},      // Shift JIS X 0213
    {0x0A06, Tag("eB5H")},      // Big5-HKSCS
    {0x0423, Tag("eTCW")},      // traditional Chinese, code page 950
    {0x0003, Tag("eKoM")},      // Mac Korean
    {0x0422, Tag("eKoW")},      // Korean, code page 949
    {0x0506, Tag("eArW")},      // Windows Arabic (1256)
    {0x0505, Tag("eHbW")},      // Windows Hebrew (1255)
    {0x0503, Tag("eGrW")},      // Windows Greek (1253)
    {0x0502, Tag("eCyW")},      // Windows Cyrillic (1251)
    {0x0007, Tag("eCyM")},      // Mac Cyrillic
    {0x041D, Tag("eThD")},      // Thai, code page 874
    {0x0501, Tag("eL2W")},      // Windows Latin 2 (1250)
    {0x001D, Tag("eCEM")},      // Mac Central European Roman
    {0x0508, Tag("eVnW")},      // Windows Vietnamese (1258)
    {0x0504, Tag("eL5W")},      // Windows Latin 5 (1254)
    {0x0507, Tag("eBRW")},      // Windows Baltic (1257)
    {0x0A08, Tag("eKOU")},      // KOI8-U
};
static_assert(std::size(kOfferedEncodings) == 43);

}  // namespace

TextEncodingList::TextEncodingList(TextEncoding first, TextEncoding second)
{
    Add(first);
    Add(second);
}

TextEncodingList::TextEncodingList(TextEncoding first, TextEncoding second, TextEncoding third)
{
    Add(first);
    Add(second);
    Add(third);
}

void TextEncodingList::Add(TextEncoding encoding)
{
    if (std::find(mEncodings.begin(), mEncodings.end(), encoding) == mEncodings.end()) {
        mEncodings.push_back(encoding);
    }
}

std::span<const OfferedTextEncoding> OfferedTextEncodings()
{
    return kOfferedEncodings;
}

bool IsAvailableTextEncoding(TextEncoding encoding)
{
    if (!Detail::CanConvertEncoding(encoding)) return false;
    return std::any_of(std::begin(kOfferedEncodings), std::end(kOfferedEncodings),
                       [&](const OfferedTextEncoding& row) { return row.encoding == encoding.value(); });
}

}  // namespace Utilities
