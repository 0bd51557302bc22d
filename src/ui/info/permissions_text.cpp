#include "ui/info/permissions_text.h"

#include "model/octal_permissions.h"

#include <cstdio>

namespace {

constexpr char kLetters[] = "rwx";

// The letters of one class's three bits (read, write, execute).
std::string ClassLetters(unsigned triple)
{
    std::string letters;
    for (int place = 0; place < 3; ++place)
        if (triple & (4u >> place)) letters += kLetters[place];
    return letters;
}

}  // namespace

std::optional<uint16_t> ParseRwxPermissions(const std::string& text)
{
    if (text.size() != 9) return std::nullopt;
    uint16_t bits = 0;
    for (int place = 0; place < 9; ++place) {
        const char c = text[size_t(place)];
        if (c == kLetters[place % 3]) {
            bits |= uint16_t(0400u >> place);
        } else if (c != '-') {
            return std::nullopt;
        }
    }
    return bits;
}

std::optional<uint16_t> ParseSymbolicPermissions(const std::string& text)
{
    static const char* const kClasses[] = {"u=", ",g=", ",o="};
    size_t at = 0;
    uint16_t bits = 0;
    for (int cls = 0; cls < 3; ++cls) {
        const std::string prefix = kClasses[cls];
        if (text.compare(at, prefix.size(), prefix) != 0) return std::nullopt;
        at += prefix.size();
        unsigned triple = 0;
        for (int place = 0; place < 3; ++place) {
            if (at < text.size() && text[at] == kLetters[place]) {
                triple |= 4u >> place;
                ++at;
            }
        }
        bits |= uint16_t(triple << (3 * (2 - cls)));
    }
    if (at != text.size()) return std::nullopt;
    return bits;
}

std::optional<TypedPermissions> ParsePermissionsText(const std::string& text)
{
    if (auto bits = ParseOctalPermissions(text)) return TypedPermissions{*bits, permissionsStyle_Octal};
    if (auto bits = ParseRwxPermissions(text)) return TypedPermissions{*bits, permissionsStyle_Letters};
    if (auto bits = ParseSymbolicPermissions(text)) return TypedPermissions{*bits, permissionsStyle_Symbolic};
    return std::nullopt;
}

std::string PermissionsText(PermissionsPair permissions, int style)
{
    if (permissions.mask != kAllPermissionBits) return {};
    const unsigned bits = permissions.bits & kAllPermissionBits;
    switch (style) {
    case permissionsStyle_Octal: {
        char text[8];
        std::snprintf(text, sizeof text, "%03u", (bits >> 6) * 100 + ((bits >> 3) & 7) * 10 + (bits & 7));
        return text;
    }
    case permissionsStyle_Letters: {
        std::string text;
        for (int place = 0; place < 9; ++place) text += (bits & (0400u >> place)) ? kLetters[place % 3] : '-';
        return text;
    }
    case permissionsStyle_Symbolic:
        return "u=" + ClassLetters(bits >> 6) + ",g=" + ClassLetters((bits >> 3) & 7) + ",o=" + ClassLetters(bits & 7);
    default:
        return {};
    }
}

int NextPermissionsStyle(int style, bool backwards)
{
    return (style + (backwards ? 2 : 1)) % 3;
}
