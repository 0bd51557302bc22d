// One entry of a transfer window's listing, in the fixed-size form that the
// protocol engines fill and the windows show: kind, size, date, permissions,
// owner and group (as indexes into the program-wide name table) and the name.
#pragma once

#include <cstdint>
#include <cstring>

// Listing-entry kinds.
inline constexpr int16_t kCodedKindUnknown = -1;
inline constexpr int16_t kCodedKindFolder = 1;
inline constexpr int16_t kCodedKindFile = 3;  // DOC_FF_CODE
inline constexpr int16_t kCodedKindAlias = 4;

// Permissions hold valid bits only at or above this marker; the low nine bits
// are the Unix permissions.
inline constexpr uint32_t kCodedPermissionsValid = 0xFFFFF000;

inline constexpr size_t kCodedNameSize = 512;

struct CodedFFname {
    int64_t ldate;  // seconds since 1 January 1904; 0 unknown
    int64_t size;   // bytes; -1 unknown
    uint32_t permissions;
    uint32_t kindindex;   // 1-based into the kind table; 0 none
    uint32_t ownerindex;  // 1-based into the owner and group name table; 0 none
    uint32_t groupindex;
    int16_t code;
    uint8_t authentication;  // the legacy security bytes
    uint8_t encrypt;
    char name[kCodedNameSize];  // NUL-terminated UTF-8; empty means no entry

    // A cleared record: every field zero and the name empty.
    CodedFFname() { std::memset(this, 0, sizeof *this); }

    bool HasValidPermissions() const { return permissions >= kCodedPermissionsValid; }
};
