// The settings stored beside a shortcut list, and the keys a list sorts by.
// In memory only the Default flag is kept: whether the list is meant to
// become the user's default shortcut list.
#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <utility>

class ShortcutCollectionPreferences {
public:
    // Four-character codes, the first character in the most significant byte.
    enum ESortKey : uint32_t {
        sortKey_None = 0,                      // stored order
        sortKey_Name = 0x554C4330,             // 'ULC0'
        sortKey_Size = 0x554C4331,             // 'ULC1'
        sortKey_ModificationDate = 0x554C4332, // 'ULC2'
        sortKey_Host = 0x554C4333,             // 'ULC3'
        sortKey_Security = 0x554C4334,         // 'ULC4'
        sortKey_User = 0x554C4335,             // 'ULC5'
        sortKey_Path = 0x554C4336,             // 'ULC6'
    };

    ShortcutCollectionPreferences() = default;

    bool IsDefault() const { return mDefault; }
    void SetDefault(bool isDefault) { mDefault = isDefault; }

private:
    bool mDefault = false;
};

using ShortcutCollectionPreferencesPtr = boost::shared_ptr<ShortcutCollectionPreferences>;

// A key and whether the view is reversed; {sortKey_None, false} is the
// stored order.
using ShortcutSortOrder = std::pair<ShortcutCollectionPreferences::ESortKey, bool>;
