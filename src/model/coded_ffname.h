// One entry of a remote folder listing as the transfer engine keeps it: a
// fixed record with the name inline, so listings and the item a step works
// on need no allocation per name; and a 1-based list of such entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Kind codes of an entry.
inline constexpr int16_t kCodedFFnameFolder = 1;
inline constexpr int16_t kCodedFFnameFile = 3;
inline constexpr int16_t kCodedFFnameLink = 4;
inline constexpr int16_t kCodedFFnameNone = -1;

struct CodedFFname {
    static constexpr size_t kNameSize = 512;

    int64_t date = 0;  // seconds since 1 January 1904
    int64_t size = 0;
    uint32_t permissions = 0;
    int16_t code = kCodedFFnameNone;
    uint8_t connection_type = 0;  // legacy security bytes of an address entry
    uint8_t protection = 0;
    char name[kNameSize] = {};

    // Copies the name, cut to fit with its terminating zero.
    void SetName(const char* text)
    {
        const size_t length = std::min(std::strlen(text), kNameSize - 1);
        std::memcpy(name, text, length);
        name[length] = '\0';
    }
};

class CodedFFnameList {
public:
    int Count() const { return int(mEntries.size()); }
    // Entry `index` (1-based) into `entry`; false past either end.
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
    void RemoveAll() { mEntries.clear(); }
    void Append(const CodedFFname& entry) { mEntries.push_back(entry); }

private:
    std::vector<CodedFFname> mEntries;
};
