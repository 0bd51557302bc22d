// A set of distinct strings that hands out a stable, 1-based index for each,
// so that thousands of listing entries can name their owner and group with a
// small integer. Strings are never removed or moved within the table, so an
// index stays valid for the table's life; lookups halve a list of offsets kept
// in the strings' byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class InternedStringTable {
public:
    InternedStringTable() = default;

    // The index of an equal string, adding the string when there is none.
    // The string ends at its first NUL, as a C string would.
    uint32_t Intern(std::string_view text);
    // The string of an index, or null for 0 or an index past the end. The
    // pointer is valid until the next Intern.
    const char* StringAt(uint32_t index) const;
    uint64_t Count() const { return mOffsets.size(); }

private:
    uint32_t Remember(uint32_t index);

    std::vector<char> mCharacters;  // each string followed by a NUL, in the order added
    std::vector<uint64_t> mOffsets;  // into mCharacters, sorted as strcmp orders the strings
    // The indexes Intern gave last, tried before the search.
    std::array<uint32_t, 4> mRecent{};
    size_t mNextRecent = 0;
};

// The two program-wide tables: the kind texts of listing entries, and the
// owner and group names that both protocol engines' listings intern.
InternedStringTable& KindTextTable();
InternedStringTable& OwnerAndGroupNameTable();
