#include "core/interned_string_table.h"

#include "core/throw_with_backtrace.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// strcmp's order between a stored string and one that need not end in NUL.
int Compare(const char* stored, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(stored[i]), b = static_cast<unsigned char>(text[i]);
        if (a != b) return a < b ? -1 : 1;  // also where the stored string ends
    }
    return stored[text.size()] == '\0' ? 0 : 1;
}

}  // namespace

uint32_t InternedStringTable::Intern(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    // Listings name the same few owners and groups line after line.
    for (uint32_t recent : mRecent) {
        if (recent != 0 && Compare(&mCharacters[recent - 1], text) == 0) return recent;
    }
    const auto less = [this](uint64_t offset, std::string_view key) {
        return Compare(&mCharacters[offset], key) < 0;
    };
    const auto place = std::lower_bound(mOffsets.begin(), mOffsets.end(), text, less);
    if (place != mOffsets.end() && Compare(&mCharacters[*place], text) == 0) {
        return Remember(uint32_t(*place + 1));
    }
    const uint64_t offset = mCharacters.size();
    // Indexes are 32-bit: a table that would outgrow them refuses the string
    // and stays as it was.
    if (offset + text.size() + 1 >= std::numeric_limits<uint32_t>::max()) {
        ThrowWithBacktrace(std::length_error("The name table is full"));
    }
    const auto position = place - mOffsets.begin();
    mCharacters.insert(mCharacters.end(), text.begin(), text.end());
    mCharacters.push_back('\0');
    mOffsets.insert(mOffsets.begin() + position, offset);
    return Remember(uint32_t(offset + 1));
}

uint32_t InternedStringTable::Remember(uint32_t index)
{
    mRecent[mNextRecent] = index;
    mNextRecent = (mNextRecent + 1) % mRecent.size();
    return index;
}

const char* InternedStringTable::StringAt(uint32_t index) const
{
    if (index < 1 || index > mCharacters.size()) {
        return nullptr;
    }
    return &mCharacters[index - 1];
}

InternedStringTable& KindTextTable()
{
    static InternedStringTable table;
    return table;
}

InternedStringTable& OwnerAndGroupNameTable()
{
    static InternedStringTable table;
    return table;
}
