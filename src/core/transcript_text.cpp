#include "core/transcript_text.h"

#include "core/text_conversion.h"

#include <cstring>

namespace Utilities {

namespace {

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

size_t UTF8SafeCutLength(std::string_view text, size_t limit)
{
    if (text.size() <= limit) return text.size();
    if (!IsValidUTF8(text.data(), text.size())) return limit;
    // In valid UTF-8 a character starts at every byte that is not a
    // continuation byte, so the cut moves back to the start of the
    // character that the limit falls into.
    size_t cut = limit;
    while (cut > 0 && IsContinuationByte(text[cut])) --cut;
    return cut;
}

size_t CopyUTF8Bounded(char* buffer, size_t size, std::string_view text)
{
    if (size == 0) return 0;
    const size_t length = UTF8SafeCutLength(text, size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

}  // namespace Utilities
