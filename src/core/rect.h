// A rectangle of four signed 16-bit coordinates in the order top, left,
// bottom, right; window frames are stored in preferences of this type.
#pragma once

#include <cstdint>

struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;

    friend bool operator==(const Rect&, const Rect&) = default;
};
