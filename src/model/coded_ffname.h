// The fixed-size record of one directory-listing entry, as the transfer
// window's listing, the protocol engines and the transfer steps exchange it.
#pragma once

#include <cstdint>

// The kind codes of listing entries and packed address records.
inline constexpr int16_t FOLDER_FF_CODE = 1;
inline constexpr int16_t DOC_FF_CODE = 3;
inline constexpr int16_t ALIAS_FF_CODE = 4;

struct CodedFFname {
    // A new entry has every field zero and the name empty.
    int64_t ldate = 0;         // seconds since 1904; 0 unknown
    int64_t size = 0;          // bytes; -1 unknown
    uint32_t permissions = 0;  // valid from 0xFFFFF000 on: the low nine bits
    uint32_t kindindex = 0;    // 1-based into the kind table; 0 none
    uint32_t ownerindex = 0;   // 1-based into the owner and group names; 0 none
    uint32_t groupindex = 0;
    int16_t code = 0;          // -1 unknown, 1 folder, 3 file, 4 alias
    uint8_t authentication = 0;
    uint8_t encrypt = 0;
    char name[512] = {};       // NUL-terminated UTF-8; empty means no entry
};
