// The Unix permissions of the Get Info window as text: three styles to
// render the bits in, and the three grammars that read typed text back. No
// blanks are skipped, letters are lower case only (but S and T), and nothing
// may stand before or after the permissions.
//
// Besides the nine bits of the check boxes the text carries the set-user-id,
// set-group-id and sticky bits (07000), as ls and chmod write them: a fourth
// octal digit in front ("4755"), "s" or "S" in the execute place of the
// owner or group and "t" or "T" in that of the others ("rwsr-xr-x", capital
// when the execute bit under it is clear), "s" after a class's letters and
// "t" after the others' ("u=rwxs,g=rx,o=rx").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum EUnixPermissionsStyle : int {
    permissionsStyle_Octal = 0,     // "755"
    permissionsStyle_Letters = 1,   // "rwxr-xr-x"
    permissionsStyle_Symbolic = 2,  // "u=rwx,g=rx,o=rx"
};

// The bits and which of them are known: the nine of the check boxes
// (0x1FF) and the set-id and sticky bits (07000).
struct PermissionsPair {
    uint16_t bits = 0;
    uint16_t mask = 0;
    bool operator==(const PermissionsPair&) const = default;
};

inline constexpr uint16_t kAllPermissionBits = 0x1FF;
inline constexpr uint16_t kSpecialPermissionBits = 07000;
inline constexpr uint16_t kEveryPermissionBit = kAllPermissionBits | kSpecialPermissionBits;

// Exactly nine places, each "-" or the one letter of its place; the execute
// places of the owner and group also take "s" and "S", the others' "t" and
// "T".
std::optional<uint16_t> ParseRwxPermissions(const std::string& text);
// "u=", "g=" and "o=" in that order, separated by ",", each followed by an
// optional r, w and x in that order, then an optional "s" (owner and group)
// or "t" (others).
std::optional<uint16_t> ParseSymbolicPermissions(const std::string& text);

struct TypedPermissions {
    uint16_t bits;
    EUnixPermissionsStyle style;
};
// The first of the octal (three digits, or four: the first for the set-id
// and sticky bits), letter and symbolic grammars that takes the whole text;
// nothing when none does (an empty text included). Every bit of
// kEveryPermissionBit is given.
std::optional<TypedPermissions> ParsePermissionsText(const std::string& text);

// Empty unless every bit of kEveryPermissionBit is known; empty for a style
// outside the three. Octal has three digits unless a set-id or sticky bit
// is set.
std::string PermissionsText(PermissionsPair permissions, int style);

// The next style in the order octal, letters, symbolic; the previous one
// when going backwards.
int NextPermissionsStyle(int style, bool backwards);
