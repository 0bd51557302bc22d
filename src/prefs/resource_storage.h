// The legacy-resource storage: a value read from a fixed place inside a
// resource of the legacy preference files ('PREF' in the user's file, 'DPRF'
// for the legacy defaults), big-endian whatever the host's byte order:
//
//   short, unsigned short  2 bytes     int, unsigned int  4 bytes
//   long long              8 bytes     bool               1 byte: 0 false, 1 true, else nothing
//   Rect                   8 bytes: top, left, bottom, right
//
// A missing resource, or one too short for the value, reads as nothing.
// Which resource file is current during the reads is arranged by the caller
// (see resource_map.h). Read-only.
#pragma once

#include "prefs/preference_storage.h"
#include "prefs/rect.h"
#include "system/resource_map.h"

#include <cstdint>
#include <type_traits>

namespace PreferenceStorageDetail {

// The width-byte big-endian number at the place, or nothing.
template <size_t Width>
boost::optional<uint64_t> ReadBigEndian(uint32_t type, int16_t id, uint64_t offset, bool currentFileOnly)
{
    uint8_t bytes[Width];
    if (!Utilities::ReadResourceBytes(type, id, offset, currentFileOnly, bytes, Width)) return boost::none;
    uint64_t value = 0;
    for (uint8_t byte : bytes) value = value << 8 | byte;
    return value;
}

}  // namespace PreferenceStorageDetail

template <class T>
class ResourcePreferenceStorage : public PreferenceStoragePolicy<T> {
    static_assert(std::is_same_v<T, short> || std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
                      std::is_same_v<T, unsigned int> || std::is_same_v<T, long long> ||
                      std::is_same_v<T, bool> || std::is_same_v<T, Rect>,
                  "no legacy resource form for this type");

public:
    ResourcePreferenceStorage(uint32_t type, int16_t id, uint64_t offset, bool currentFileOnly)
        : mType(type), mID(id), mOffset(offset), mCurrentFileOnly(currentFileOnly)
    {
    }

    boost::optional<T> Read() override
    {
        using PreferenceStorageDetail::ReadBigEndian;
        if constexpr (std::is_same_v<T, bool>) {
            auto byte = ReadBigEndian<1>(mType, mID, mOffset, mCurrentFileOnly);
            if (!byte || *byte > 1) return boost::none;
            return *byte == 1;
        } else if constexpr (std::is_same_v<T, Rect>) {
            auto bits = ReadBigEndian<8>(mType, mID, mOffset, mCurrentFileOnly);
            if (!bits) return boost::none;
            auto coordinate = [&](int index) { return static_cast<int16_t>(*bits >> (48 - 16 * index)); };
            return Rect{coordinate(0), coordinate(1), coordinate(2), coordinate(3)};
        } else {
            auto bits = ReadBigEndian<sizeof(T)>(mType, mID, mOffset, mCurrentFileOnly);
            if (!bits) return boost::none;
            return static_cast<T>(*bits);
        }
    }

    bool IsWritable() override { return false; }

private:
    uint32_t mType;
    int16_t mID;
    uint64_t mOffset;
    bool mCurrentFileOnly;
};
