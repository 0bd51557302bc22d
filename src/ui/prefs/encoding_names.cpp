/*
 * Turns a numeric encoding code into a readable name by scanning a constant table, and falls back
 * to the code in hexadecimal, so the result is never empty.
 */
#include "ui/prefs/encoding_names.h"

#include <cstdio>
#include <iterator>

namespace {

struct EncodingName {
    uint32_t encoding;
    const char* name;
};

// The rows are not in numeric order, so a binary search would miss entries. Zero is a real entry
// and cannot double as a mark for no encoding.
constexpr EncodingName kNames[] = {
    {0x0000, "Western (Mac OS Roman)"},
    {0x0500, "Western (Windows Latin 1)"},
    {0x08000100, "Unicode (UTF-8)"},
    {0x0201, "Western (ISO Latin 1)"},
    {0x0202, "Central European (ISO Latin 2)"},
    {0x0203, "Western (ISO Latin 3)"},
    {0x0204, "Central European (ISO Latin 4)"},
    {0x0205, "Cyrillic (ISO 8859-5)"},
    {0x0206, "Arabic (ISO 8859-6)"},
    {0x0207, "Greek (ISO 8859-7)"},
    {0x0208, "Hebrew (ISO 8859-8)"},
    {0x0209, "Turkish (ISO Latin 5)"},
    {0x020A, "Nordic (ISO Latin 6)"},
    {0x020B, "Thai (ISO 8859-11)"},
    {0x020D, "Baltic (ISO Latin 7)"},
    {0x020E, "Celtic (ISO Latin 8)"},
    {0x020F, "Western (ISO Latin 9)"},
    {0x0820, "Japanese (ISO 2022-JP)"},
    {0x0920, "Japanese (EUC)"},
    {0x0A01, "Japanese (Shift JIS)"},
    {0x0A02, "Cyrillic (KOI8-R)"},
    {0x0A03, "Traditional Chinese (Big 5)"},
    {0x0930, "Simplified Chinese (GB 2312)"},
    {0x0A05, "Simplified Chinese (HZ GB 2312)"},
    {0x0632, "Chinese (GB 18030)"},
    {0x0840, "Korean (ISO 2022-KR)"},
    {0x0628, "Japanese (Shift JIS X0213)"},
    {0x0A06, "Traditional Chinese (Big 5 HKSCS)"},
    {0x0423, "Traditional Chinese (Windows, DOS)"},
    {0x0003, "Korean (Mac OS)"},
    {0x0422, "Korean (Windows, DOS)"},
    {0x0506, "Arabic (Windows)"},
    {0x0505, "Hebrew (Windows)"},
    {0x0503, "Greek (Windows)"},
    {0x0502, "Cyrillic (Windows)"},
    {0x0007, "Cyrillic (Mac OS)"},
    {0x041D, "Thai (Windows, DOS)"},
    {0x0501, "Central European (Windows Latin 2)"},
    {0x001D, "Central European (Mac OS)"},
    {0x0508, "Vietnamese (Windows)"},
    {0x0504, "Turkish (Windows Latin 5)"},
    {0x0507, "Baltic (Windows)"},
    {0x0A08, "Ukrainian (KOI8-U)"},
};

}  // namespace

// The whole 32-bit value must match: 0x0100 does not find the row 0x08000100 and comes back as
// "0x0100".
std::string OfferedEncodingName(uint32_t encoding)
{
    for (const EncodingName& entry : kNames) {
        if (entry.encoding == encoding) return entry.name;
    }
    // The longest text, "0x" with eight digits and the terminating null, takes 11 characters.
    char number[16];
    // Pads to at least four digits: 0x12 gives "0x0012", while longer codes keep every digit.
    std::snprintf(number, sizeof number, "0x%04X", unsigned(encoding));
    return number;
}
