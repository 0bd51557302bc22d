// One entry of a transfer window's listing, in the fixed-size form that the
// protocol engines fill and the windows show: kind, size, date, permissions,
// owner and group (as indexes into the program-wide name table) and the name
// inline, so listings and the item a step works on need no allocation per
// name; and a 1-based list of such entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>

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
    uint32_t kindindex;   // 1-based into the kind table; 0 none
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

    bool HasValidPermissions() const { return permissions >= kCodedPermissionsValid; }

    // Copies the name, cut to fit with its terminating zero.
    void SetName(const char* text)
    {
        const size_t length = std::min(std::strlen(text), kCodedNameSize - 1);
        std::memcpy(name, text, length);
        name[length] = '\0';
    }
};

// The entries of a listing, numbered from 1.
class CodedFFnameList {
public:
    int Count() const { return int(mEntries.size()); }
    // Entry `index` into `entry`; false past either end.
    bool Get(int index, CodedFFname& entry) const
    {
        if (index < 1 || index > Count()) return false;
        entry = mEntries[size_t(index - 1)];
        return true;
    }
    bool Remove(int index, CodedFFname* entry = nullptr)
    {
        if (index < 1 || index > Count()) return false;
        if (entry != nullptr) *entry = mEntries[size_t(index - 1)];
        mEntries.erase(mEntries.begin() + (index - 1));
        return true;
    }
    // Puts `entry` in place of entry `index`; false past either end.
    bool Replace(int index, const CodedFFname& entry)
    {
        if (index < 1 || index > Count()) return false;
        mEntries[size_t(index - 1)] = entry;
        return true;
    }
    // The 1-based index of the first entry whose name has exactly the
    // bytes of `name`; -1 when none has.
    int FindByName(const char* name) const
    {
        for (size_t at = 0; at < mEntries.size(); ++at)
            if (std::strcmp(mEntries[at].name, name) == 0) return int(at + 1);
        return -1;
    }
    void RemoveAll() { mEntries.clear(); }
    // Inserts a copy after the last entry.
    void Append(const CodedFFname& entry) { mEntries.push_back(entry); }
    // Inserts a copy before entry `index` (Count() + 1: at the end).
    bool Insert(int index, const CodedFFname& entry)
    {
        if (index < 1 || index > Count() + 1) return false;
        mEntries.insert(mEntries.begin() + (index - 1), entry);
        return true;
    }
    // Orders the entries by `less`, keeping equal entries in their order.
    template <typename Less>
    void Sort(Less less)
    {
        std::stable_sort(mEntries.begin(), mEntries.end(), less);
    }

private:
    // A deque: walks take entries from the front of long listings.
    std::deque<CodedFFname> mEntries;
};
