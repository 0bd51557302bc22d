// The BinHex 4.0 alphabet: 64 characters standing for the values 0 to 63.
#pragma once

#include <array>
#include <cstdint>

inline constexpr char kBinHexAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// The value 0 to 63 of an alphabet character; -1 for any other byte.
inline int BinHexValue(uint8_t c)
{
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kBinHexAlphabet[i])] = static_cast<int8_t>(i);
        return t;
    }();
    return table[c];
}
