// The orders in which listing names and kind texts are compared, as sort keys:
// byte strings whose plain byte order is the locale's collation, so that a
// name's key is made once and every later comparison is a memcmp. Both name
// orders compare runs of digits by their value ("server 9" before
// "Server 10"); the standard order puts case aside until nothing else
// differs, the case-sensitive one weighs case right after the letters.
#pragma once

#include <string>
#include <string_view>

enum class ENameCollation {
    standard,       // the file browsers' order: case-insensitive, numeric
    caseSensitive,  // case-sensitive, numeric
};

// The collation key of UTF-8 text under the user's locale. When the
// locale's collation cannot be made the key is the text itself (code point
// order), logged once.
std::string NameCollationKey(std::string_view utf8, ENameCollation collation);
// The key of a kind text: case-insensitive, in the user's locale.
std::string KindCollationKey(std::string_view utf8);

// -1, 0 or 1 as a sorts before, with or after b.
inline int CompareCollationKeys(const std::string& a, const std::string& b)
{
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// True when the two UTF-8 texts are equal after Unicode case folding.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
