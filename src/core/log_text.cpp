#include "core/log_text.h"

#include <cstdint>
#include <cstdio>

namespace Utilities {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the sequence that a lead byte starts, and the range its
// second byte must lie in (which excludes overlong forms, surrogates and
// values beyond U+10FFFF); 0 for a byte that starts no sequence.
struct LeadByte {
    int length;
    unsigned char low;
    unsigned char high;
};

LeadByte ClassifyLead(unsigned char byte)
{
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

void AppendUtf16Escape(std::string& out, std::uint32_t unit)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
    out += escape;
}

}  // namespace

std::string DecodeUtf8Lossily(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        LeadByte kind = ClassifyLead(lead);
        if (kind.length == 0) {
            out += kReplacementCharacter;
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a byte that does not is
        // not consumed, so it can start the next sequence.
        std::size_t end = i + 1;
        bool complete = true;
        for (int position = 1; position < kind.length; ++position, ++end) {
            if (end >= bytes.size()) {
                complete = false;
                break;
            }
            unsigned char byte = static_cast<unsigned char>(bytes[end]);
            unsigned char low = position == 1 ? kind.low : 0x80;
            unsigned char high = position == 1 ? kind.high : 0xBF;
            if (byte < low || byte > high) {
                complete = false;
                break;
            }
        }
        if (complete) {
            out.append(bytes.substr(i, end - i));
        } else {
            out += kReplacementCharacter;
        }
        i = end;
    }
    return out;
}

std::string SevenBitForm(std::string_view text)
{
    const std::string valid = DecodeUtf8Lossily(text);
    std::string out;
    out.reserve(valid.size());
    std::size_t i = 0;
    while (i < valid.size()) {
        unsigned char lead = static_cast<unsigned char>(valid[i]);
        if (lead < 0x80) {
            if (lead == '\\') out += '\\';
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::uint32_t codePoint = lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) codePoint = (codePoint << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        i += static_cast<std::size_t>(length);
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            AppendUtf16Escape(out, 0xD800 + (codePoint >> 10));
            AppendUtf16Escape(out, 0xDC00 + (codePoint & 0x3FF));
        } else {
            AppendUtf16Escape(out, codePoint);
        }
    }
    return out;
}

}  // namespace Utilities
