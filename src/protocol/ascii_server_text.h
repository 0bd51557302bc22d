// Server text that needs no conversion: ASCII read in an encoding that maps
// every ASCII byte to the same character (UTF-8, Mac Roman, ISO and Windows
// Latin 1). Converting such text to UTF-8 gives the same bytes back in every
// normalization form, so listings pass it on without the transcoder.
#pragma once

#include "core/text_conversion.h"
#include "core/text_encoding.h"

#include <cstdint>
#include <string_view>

inline bool AsciiMapsToItself(uint32_t encoding)
{
    return encoding == Utilities::encodingUTF8.value() || encoding == 0 /* Mac Roman */ ||
           encoding == 0x0201 /* ISO Latin 1 */ || encoding == 0x0500 /* Windows Latin 1 */;
}

inline bool IsUnconvertedASCII(std::string_view text, uint32_t encoding)
{
    return AsciiMapsToItself(encoding) && Utilities::IsASCII(text.data(), text.size());
}
