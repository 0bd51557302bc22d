// The Unix permissions of the Get Info window as text: three styles to
// render the nine bits in, and the three grammars that read typed text
// back. No blanks are skipped, letters are lower case only, and nothing may
// stand before or after the permissions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum EUnixPermissionsStyle : int {
    permissionsStyle_Octal = 0,     // "755"
    permissionsStyle_Letters = 1,   // "rwxr-xr-x"
    permissionsStyle_Symbolic = 2,  // "u=rwx,g=rx,o=rx"
};

// The nine bits and which of them are known (0x1FF: all).
struct PermissionsPair {
    uint16_t bits = 0;
    uint16_t mask = 0;
    bool operator==(const PermissionsPair&) const = default;
};

inline constexpr uint16_t kAllPermissionBits = 0x1FF;

// Exactly nine places, each "-" or the one letter of its place.
std::optional<uint16_t> ParseRwxPermissions(const std::string& text);
// "u=", "g=" and "o=" in that order, separated by ",", each followed by an
// optional r, w and x in that order.
std::optional<uint16_t> ParseSymbolicPermissions(const std::string& text);

struct TypedPermissions {
    uint16_t bits;
    EUnixPermissionsStyle style;
};
// The first of the octal, letter and symbolic grammars that takes the whole
// text; nothing when none does (an empty text included).
std::optional<TypedPermissions> ParsePermissionsText(const std::string& text);

// Empty unless every bit is known; empty for a style outside the three.
std::string PermissionsText(PermissionsPair permissions, int style);

// The next style in the order octal, letters, symbolic; the previous one
// when going backwards.
int NextPermissionsStyle(int style, bool backwards);
