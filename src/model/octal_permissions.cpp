/*
 * Turns typed permission text into a number, reading base-8 digits from left to right.
 */
#include "model/octal_permissions.h"

#include <string_view>

std::optional<uint16_t> ParseOctalPermissions(const std::string& text)
{
    std::string_view digits = text;
    // Only four characters lose a zero; "075" keeps its own and gives 61.
    if (digits.size() == 4 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    if (digits.size() != 3) {
        return std::nullopt;
    }
    uint16_t value = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '7') {
            return std::nullopt;
        }
        // "755" runs through 7 and 61 to 493.
        value = uint16_t(value * 8 + (digit - '0'));
    }
    return value;
}
