// A named list of shortcuts in stored order, answering every index-based
// request under a sort order: the view index maps to the stored order (key
// 0) or to one cached sorted copy of the items, reversed when asked. The
// cache is rebuilt at most once per key between two changes of the items,
// so a table view's repeated Get calls index it directly.
//
// Lookups are by object identity (the same shortcut may be held twice);
// identifiers only order shortcuts whose keys are equal.
#pragma once

#include "shortcuts/shortcut.h"
#include "shortcuts/shortcut_collection_preferences.h"
#include "shortcuts/shortcut_comparators.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ShortcutCollection;
using ShortcutCollectionPtr = boost::shared_ptr<ShortcutCollection>;

class ShortcutCollection {
public:
    // Stands for "no index" (IndexOf of a shortcut that is not held).
    static constexpr uint32_t kNoIndex = 0xFFFFFFFF;

    explicit ShortcutCollection(std::string name);
    ShortcutCollection(std::vector<Utilities::required_ptr<Shortcut>> items, std::string name);

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }

    uint64_t Count() const { return mItems.size(); }
    // The shortcut at the view index (below Count).
    Utilities::required_ptr<Shortcut> Get(uint32_t index, ShortcutSortOrder order) const;
    // The view index of the object's first occurrence, or kNoIndex.
    uint32_t IndexOf(const ShortcutConstPtr& shortcut, ShortcutSortOrder order) const;

    void Append(Utilities::required_ptr<Shortcut> shortcut);
    // Every item of the other list, in its stored order; not this list itself.
    void AppendAll(const ShortcutCollectionPtr& other);
    // Before the item at the stored index; the count appends.
    void Insert(uint32_t storedIndex, Utilities::required_ptr<Shortcut> shortcut);
    // The stored position the view index designates (its first stored
    // occurrence under a sort key).
    void Replace(uint32_t index, ShortcutSortOrder order, Utilities::required_ptr<Shortcut> shortcut);
    void Remove(uint32_t index, ShortcutSortOrder order);
    void Clear();

    // Sorts the cache by the key unless it is sorted by it already. A key
    // without a comparator (0 included) is a failed assertion and leaves the
    // cache empty.
    void UpdateSortedList(ShortcutCollectionPreferences::ESortKey key) const;

private:
    const std::vector<Utilities::required_ptr<Shortcut>>& Sequence(ShortcutCollectionPreferences::ESortKey key) const;
    uint32_t StoredIndex(uint32_t index, ShortcutSortOrder order) const;
    void ItemsChanged();
    std::vector<Utilities::required_ptr<Shortcut>> SortedBy(ShortcutComparator less) const;
    std::vector<Utilities::required_ptr<Shortcut>> SortedByText(ShortcutSortText text) const;

    std::string mName;
    std::vector<Utilities::required_ptr<Shortcut>> mItems;
    mutable std::vector<Utilities::required_ptr<Shortcut>> mSorted;
    mutable std::optional<ShortcutCollectionPreferences::ESortKey> mCachedKey;
};

using ShortcutCollectionConstPtr = boost::shared_ptr<const ShortcutCollection>;
