// The table indexes of owner and group names seen lately. A listing names the
// same few owners and groups line after line; finding them here spares the
// search of the whole table for every line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class RecentInternedNames {
public:
    // The index remembered for exactly these bytes; 0 when none is.
    uint32_t Find(std::string_view word) const
    {
        if (word.empty() || word.size() > kLongest) return 0;
        const Slot& slot = mSlots[SlotOf(word)];
        if (slot.index == 0 || slot.size != word.size() || !SameBytes(slot.text, word.data(), word.size())) return 0;
        return slot.index;
    }
    // Remembers an index the table gave for these bytes (in place of another
    // word that shares the slot); a word too long to keep is left out.
    void Remember(std::string_view word, uint32_t index)
    {
        if (word.empty() || word.size() > kLongest) return;
        Slot& slot = mSlots[SlotOf(word)];
        slot.size = uint8_t(word.size());
        std::memcpy(slot.text, word.data(), word.size());
        slot.index = index;
    }

private:
    static constexpr size_t kLongest = 27;
    static constexpr size_t kSlots = 32;
    struct Slot {
        uint32_t index = 0;
        uint8_t size = 0;
        char text[kLongest];
    };
    // memcmp's answer for a few bytes, without the call.
    static bool SameBytes(const char* a, const char* b, size_t size)
    {
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        for (; i < size; ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
    static size_t SlotOf(std::string_view word)
    {
        const auto first = static_cast<unsigned char>(word.front()), last = static_cast<unsigned char>(word.back());
        return (word.size() * 7 + first + last * 3) % kSlots;
    }
    std::array<Slot, kSlots> mSlots{};
};
