// One entry of a transfer window's listing, in the fixed-size form that the
// protocol engines fill, the engine passes around and the windows copy in and
// out: kind, size, date, permissions, owner and group (as indexes into the
// program-wide name tables) and the name inline, so the item a step works on
// needs no allocation. Lists of entries are CodedFFnameList
// (model/coded_ffname_list.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// The kind codes of listing entries and packed address records.
inline constexpr int16_t UNKNOWN_FF_CODE = -1;
inline constexpr int16_t FOLDER_FF_CODE = 1;
inline constexpr int16_t DOC_FF_CODE = 3;
inline constexpr int16_t ALIAS_FF_CODE = 4;

// Permissions hold valid bits only at or above this marker; the low nine bits
// are the Unix permissions.
inline constexpr uint32_t kCodedPermissionsValid = 0xFFFFF000;

inline constexpr size_t kCodedNameSize = 512;

struct CodedFFname {
    int64_t ldate;  // seconds since 1 January 1904; 0 unknown
    int64_t size;   // bytes; -1 unknown
    uint32_t permissions;
    int32_t kindindex;    // 1-based into the kind table; 0 not computed yet; -1 no kind text
    uint32_t ownerindex;  // 1-based into the owner and group name table; 0 none
    uint32_t groupindex;
    int16_t code;
    uint8_t authentication;  // the legacy security bytes
    uint8_t encrypt;
    char name[kCodedNameSize];  // NUL-terminated UTF-8; empty means no entry

    // A cleared record: every field zero and the name empty.
    CodedFFname() { std::memset(this, 0, sizeof *this); }

    // A cleared record that names nothing: kind unknown, no name.
    static CodedFFname None()
    {
        CodedFFname entry;
        entry.code = UNKNOWN_FF_CODE;
        return entry;
    }

    // The kind is looked up again when next asked for.
    void ClearKindIndex() { kindindex = 0; }

    bool HasValidPermissions() const { return permissions >= kCodedPermissionsValid; }

    // Copies the name whole when it fits with its terminating zero. A longer
    // one is never cut (a cut name names another item): the entry is left
    // without a name and the result is false.
    bool SetName(const char* text)
    {
        const size_t length = std::strlen(text);
        if (length >= kCodedNameSize) {
            name[0] = '\0';
            return false;
        }
        std::memcpy(name, text, length + 1);
        return true;
    }
};
