/*
 * Converts permission bits to text and back in the octal, letter and symbolic styles.
 * ParsePermissionsText tries one grammar after another and reports which style matched, while
 * PermissionsText renders the bits in a requested style. Both directions share the letter and
 * special-bit tables, which are indexed by class (owner 0, group 1, others 2) and by place (read
 * 0, write 1, execute 2), so a change to a table affects parsing and rendering alike.
 */
#include "ui/info/permissions_text.h"

#include "model/octal_permissions.h"

#include <cstdio>

namespace {

constexpr char kLetters[] = "rwx";

// The special bit of each class (owner, group, others) and the letter that
// shows it in the class's execute place: lower case over a set execute bit.
constexpr uint16_t kSpecialOfClass[3] = {04000, 02000, 01000};
constexpr char kSpecialLetter[3] = {'s', 's', 't'};

// Relies on a lower-case ASCII letter; the callers pass only letters from kSpecialLetter.
char Upper(char letter)
{
    return char(letter - 'a' + 'A');
}

// The letters of one class's three bits (read, write, execute), then its
// special letter when its special bit is set.
std::string ClassLetters(unsigned bits, int cls)
{
    // The owner's bits lie highest, so class 0 shifts by 6, class 1 by 3 and class 2 by 0. For
    // 04755, class 0 gives 7 and class 1 gives 5.
    const unsigned triple = (bits >> (3 * (2 - cls))) & 7u;
    std::string letters;
    for (int place = 0; place < 3; ++place)
        if (triple & (4u >> place)) letters += kLetters[place];
    // No capital is needed in this style, because the execute bit has its own "x": "rws" has it
    // clear, "rwxs" has it set.
    if (bits & kSpecialOfClass[cls]) letters += kSpecialLetter[cls];
    return letters;
}

// Four octal digits, the first for the special bits.
std::optional<uint16_t> ParseFourDigitOctal(const std::string& text)
{
    if (text.size() != 4) return std::nullopt;
    uint16_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '7') return std::nullopt;
        // "4755" runs through 4, 39, 317 and 2541, which is 04755. Four digits give at most 07777,
        // so the value fits 16 bits.
        value = uint16_t(value * 8 + (digit - '0'));
    }
    return value;
}

}  // namespace

std::optional<uint16_t> ParseRwxPermissions(const std::string& text)
{
    if (text.size() != 9) return std::nullopt;
    uint16_t bits = 0;
    for (int place = 0; place < 9; ++place) {
        const char c = text[size_t(place)];
        const int cls = place / 3;
        const bool executePlace = place % 3 == 2;
        // Place 0 stands for 0400 and place 8 for 0001, so shifting 0400 right by the place gives
        // its bit.
        if (c == kLetters[place % 3]) {
            bits |= uint16_t(0400u >> place);
        } else if (executePlace && c == kSpecialLetter[cls]) {
            // A lower-case special letter stands for two bits: the "s" in "rwsr-xr-x" sets 0100
            // and 04000.
            bits |= uint16_t((0400u >> place) | kSpecialOfClass[cls]);
        } else if (executePlace && c == Upper(kSpecialLetter[cls])) {
            // A capital sets the special bit alone: "rwSr--r--" gives 04644.
            bits |= kSpecialOfClass[cls];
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
        // The position only moves past characters already matched, so it never exceeds the text's
        // length, beyond which compare would throw. A text that ends early simply compares
        // unequal.
        if (text.compare(at, prefix.size(), prefix) != 0) return std::nullopt;
        at += prefix.size();
        unsigned triple = 0;
        // One pass in fixed order makes each letter optional but not movable. In "u=wr" the "w" is
        // taken, the "r" is left over, and the next prefix fails on it.
        for (int place = 0; place < 3; ++place) {
            if (at < text.size() && text[at] == kLetters[place]) {
                triple |= 4u >> place;
                ++at;
            }
        }
        bits |= uint16_t(triple << (3 * (2 - cls)));
        if (at < text.size() && text[at] == kSpecialLetter[cls]) {
            bits |= kSpecialOfClass[cls];
            ++at;
        }
    }
    if (at != text.size()) return std::nullopt;
    return bits;
}

std::optional<TypedPermissions> ParsePermissionsText(const std::string& text)
{
    // The order does not decide between the last two grammars: a nine-character symbolic text such
    // as "u=r,g=,o=" already fails the letter grammar at its "u".
    if (auto bits = ParseOctalPermissions(text)) return TypedPermissions{*bits, permissionsStyle_Octal};
    if (auto bits = ParseFourDigitOctal(text)) return TypedPermissions{*bits, permissionsStyle_Octal};
    if (auto bits = ParseRwxPermissions(text)) return TypedPermissions{*bits, permissionsStyle_Letters};
    if (auto bits = ParseSymbolicPermissions(text)) return TypedPermissions{*bits, permissionsStyle_Symbolic};
    return std::nullopt;
}

std::string PermissionsText(PermissionsPair permissions, int style)
{
    if ((permissions.mask & kEveryPermissionBit) != kEveryPermissionBit) return {};
    const unsigned bits = permissions.bits & kEveryPermissionBit;
    switch (style) {
    case permissionsStyle_Octal: {
        char text[8];
        // Builds a decimal number whose digits look like the octal ones: 0755 becomes 755. The
        // padding to three places keeps leading zeros, so 0044 prints as "044".
        const unsigned digits = (bits >> 6 & 7) * 100 + ((bits >> 3) & 7) * 10 + (bits & 7);
        if (bits & kSpecialPermissionBits) {
            std::snprintf(text, sizeof text, "%u%03u", bits >> 9, digits);
        } else {
            std::snprintf(text, sizeof text, "%03u", digits);
        }
        return text;
    }
    case permissionsStyle_Letters: {
        std::string text;
        for (int place = 0; place < 9; ++place) {
            const bool set = bits & (0400u >> place);
            const int cls = place / 3;
            if (place % 3 == 2 && (bits & kSpecialOfClass[cls])) {
                // The special letter takes the place of "x" or "-", so its case has to tell
                // whether the execute bit is set.
                text += set ? kSpecialLetter[cls] : Upper(kSpecialLetter[cls]);
            } else {
                text += set ? kLetters[place % 3] : '-';
            }
        }
        return text;
    }
    case permissionsStyle_Symbolic:
        return "u=" + ClassLetters(bits, 0) + ",g=" + ClassLetters(bits, 1) + ",o=" + ClassLetters(bits, 2);
    default:
        return {};
    }
}

int NextPermissionsStyle(int style, bool backwards)
{
    // Adding 2 is one step back modulo 3 without a negative remainder: from 0 it gives 2. The
    // style should be one of the three, 0 to 2.
    return (style + (backwards ? 2 : 1)) % 3;
}
