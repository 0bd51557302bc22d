#include "shortcuts/shortcut_collection.h"

#include "core/assertion.h"
#include "shortcuts/shortcut_comparators.h"
#include "system/file_name_collation.h"

#include <boost/assert.hpp>

#include <algorithm>
#include <string>

ShortcutCollection::ShortcutCollection(std::string name) : mName(std::move(name)) {}

ShortcutCollection::ShortcutCollection(std::vector<Utilities::required_ptr<Shortcut>> items, std::string name)
    : mName(std::move(name)), mItems(std::move(items))
{
}

const std::vector<Utilities::required_ptr<Shortcut>>& ShortcutCollection::Sequence(
    ShortcutCollectionPreferences::ESortKey key) const
{
    if (key == ShortcutCollectionPreferences::sortKey_None) return mItems;
    UpdateSortedList(key);
    return mSorted;
}

Utilities::required_ptr<Shortcut> ShortcutCollection::Get(uint32_t index, ShortcutSortOrder order) const
{
    const auto& sequence = Sequence(order.first);
    // Reversed views count from the end, in 32-bit arithmetic.
    const uint32_t position = order.second ? uint32_t(sequence.size()) - 1 - index : index;
    BOOST_ASSERT(position < sequence.size());
    return sequence[position];
}

uint32_t ShortcutCollection::IndexOf(const ShortcutConstPtr& shortcut, ShortcutSortOrder order) const
{
    const auto& sequence = Sequence(order.first);
    const auto found = std::find_if(sequence.begin(), sequence.end(),
                                    [&](const Utilities::required_ptr<Shortcut>& item) { return item.get() == shortcut.get(); });
    if (found == sequence.end()) return kNoIndex;
    const uint32_t position = uint32_t(found - sequence.begin());
    return order.second ? uint32_t(sequence.size()) - 1 - position : position;
}

uint32_t ShortcutCollection::StoredIndex(uint32_t index, ShortcutSortOrder order) const
{
    if (order.first == ShortcutCollectionPreferences::sortKey_None) {
        return order.second ? uint32_t(mItems.size()) - 1 - index : index;
    }
    const Utilities::required_ptr<Shortcut> shortcut = Get(index, order);
    return IndexOf(shortcut.get_shared(), {ShortcutCollectionPreferences::sortKey_None, false});
}

void ShortcutCollection::Append(Utilities::required_ptr<Shortcut> shortcut)
{
    mItems.push_back(std::move(shortcut));
    ItemsChanged();
}

void ShortcutCollection::AppendAll(const ShortcutCollectionPtr& other)
{
    BOOST_ASSERT(other && other.get() != this);
    for (uint32_t index = 0; index < other->Count(); ++index) {
        mItems.push_back(other->Get(index, {ShortcutCollectionPreferences::sortKey_None, false}));
    }
    ItemsChanged();
}

void ShortcutCollection::Insert(uint32_t storedIndex, Utilities::required_ptr<Shortcut> shortcut)
{
    BOOST_ASSERT(storedIndex <= mItems.size());
    mItems.insert(mItems.begin() + storedIndex, std::move(shortcut));
    ItemsChanged();
}

void ShortcutCollection::Replace(uint32_t index, ShortcutSortOrder order, Utilities::required_ptr<Shortcut> shortcut)
{
    const uint32_t stored = StoredIndex(index, order);
    BOOST_ASSERT(stored < mItems.size());
    mItems[stored] = std::move(shortcut);
    ItemsChanged();
}

void ShortcutCollection::Remove(uint32_t index, ShortcutSortOrder order)
{
    const uint32_t stored = StoredIndex(index, order);
    BOOST_ASSERT(stored < mItems.size());
    mItems.erase(mItems.begin() + stored);
    ItemsChanged();
}

void ShortcutCollection::Clear()
{
    mItems.clear();
    ItemsChanged();
}

void ShortcutCollection::ItemsChanged()
{
    mSorted.clear();
    mCachedKey.reset();
}

std::vector<Utilities::required_ptr<Shortcut>> ShortcutCollection::SortedBy(ShortcutComparator less) const
{
    std::vector<Utilities::required_ptr<Shortcut>> sorted = mItems;
    std::sort(sorted.begin(), sorted.end(),
              [less](const Utilities::required_ptr<Shortcut>& a, const Utilities::required_ptr<Shortcut>& b) {
                  return less(*a, *b);
              });
    return sorted;
}

std::vector<Utilities::required_ptr<Shortcut>> ShortcutCollection::SortedByText(ShortcutSortText text) const
{
    // One collation per item; then the keys order as the texts collate.
    struct Keyed {
        std::string key;
        size_t item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(mItems.size());
    for (size_t item = 0; item < mItems.size(); ++item) keyed.push_back({fileNameSortKey(text(*mItems[item])), item});
    std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
        if (const int order = a.key.compare(b.key)) return order < 0;
        return mItems[a.item]->GetID().compare(mItems[b.item]->GetID()) < 0;
    });
    std::vector<Utilities::required_ptr<Shortcut>> sorted;
    sorted.reserve(keyed.size());
    for (const Keyed& entry : keyed) sorted.push_back(mItems[entry.item]);
    return sorted;
}

void ShortcutCollection::UpdateSortedList(ShortcutCollectionPreferences::ESortKey key) const
{
    if (mCachedKey == key) return;
    mSorted.clear();
    mCachedKey.reset();
    const ShortcutComparator less = ShortcutComparatorForKey(key);
    if (!less) AssertionFailed("false", __func__, __FILE__, __LINE__);
    // A failure on the way leaves the cache empty and the items as they were.
    mSorted = ShortcutSortTextForKey(key) ? SortedByText(ShortcutSortTextForKey(key)) : SortedBy(less);
    mCachedKey = key;
}
