// The entries of a listing as shared rows, numbered from 1 (-1 stands for
// not found), with the sort descriptors that keep them in order: sorted
// insertion and replacement, the merge of a batch of new entries, type-select,
// search by name and the search filter. Copies share their rows (a kind
// looked up again shows through every copy) but not the order of them.
// Main thread only.
//
// Use: Append entries as a listing arrives (the list is then unsorted), give
// it descriptors with Sort or SetSortDescriptors, then keep it sorted with
// InsertSorted, ReplaceAndReposition and Merge.
#pragma once

#include "model/coded_ffname.h"
#include "model/coded_item.h"
#include "model/coded_item_sort.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class CodedFFnameList {
public:
    CodedFFnameList() = default;

    int Count() const { return int(mItems.size()); }
    // Removes every entry; the sort order stays.
    void RemoveAll() { mItems.clear(); }
    // Entry `index` into `entry`; false, the record untouched, past either end.
    bool Get(int index, CodedFFname& entry) const;
    // The row of entry `index`; null past either end.
    CodedItemPtr ItemAt(int index) const;
    // The index of that very row, -1 when the list does not hold it.
    int IndexOf(const CodedItem* item) const;
    // False past either end; else copies the entry out when asked, then
    // removes it.
    bool Remove(int index, CodedFFname* entry = nullptr);

    // ---- Order ----
    // Descriptors of the classic sort order (0: unsorted), then sorts.
    void Sort(int32_t sortOrder);
    const CodedItemSortDescriptors& SortDescriptors() const { return mSortDescriptors; }
    // Keeps a copy and sorts the entries by them (none: unsorted, order kept).
    void SetSortDescriptors(const CodedItemSortDescriptors& descriptors);
    bool IsSorted() const { return !mSortDescriptors.empty(); }
    // Where the item belongs under the current order: count + 1 when
    // unsorted. found, when given, tells whether the entry there compares
    // equal to the item.
    int SortedIndexOf(const CodedItem& item, bool* found = nullptr) const;

    // ---- Changes ----
    // Replaces entry `index` and moves it to its sorted place; the new index,
    // -1 when `index` names no entry.
    int ReplaceAndReposition(int index, const CodedFFname& entry);
    // Inserts at the sorted place, or replaces an equal entry found there.
    int InsertSorted(const CodedFFname& entry);
    // Inserts before entry `index`, clamped to 1 .. count + 1; the list
    // becomes unsorted.
    int Insert(int index, const CodedFFname& entry);
    // Insert at count + 1: a list built by appending keeps that order.
    int Append(const CodedFFname& entry) { return Insert(Count() + 1, entry); }
    // Inserts the other list's entries at their sorted places, skipping
    // those equal to an entry already here (which stays); the 0-based rows
    // of the inserted entries, ascending, valid once all are in.
    std::vector<int32_t> Merge(const CodedFFnameList& other);
    // Removes every entry the predicate holds for, keeping the order of the
    // others, in one pass.
    template <typename Predicate>
    void RemoveIf(Predicate predicate)
    {
        std::erase_if(mItems,
                      [&](const CodedItemPtr& item) { return predicate(static_cast<const CodedItem&>(*item)); });
    }
    // Orders the entries by `less` over rows, keeping equal entries in their
    // order, for callers that search the list by an order of their own; the
    // list becomes unsorted as far as its descriptors go.
    template <typename Less>
    void SortBy(Less less)
    {
        mSortDescriptors.clear();
        SortItems([&](const CodedItemPtr& a, const CodedItemPtr& b) {
            return less(static_cast<const CodedItem&>(*a), static_cast<const CodedItem&>(*b));
        });
    }

    // ---- Searches ----
    // Type-select: the entry with the smallest name after `name` (UTF-8),
    // else the one with the greatest name; -1 for an empty list.
    int NextItemForward(const std::string& name, bool caseSensitive) const;
    // The entry with the greatest name before `name`, else the one with the
    // smallest name; -1 for an empty list.
    int NextItemBackward(const std::string& name, bool caseSensitive) const;
    // The first entry with that name: with raw, exactly its bytes; without,
    // its display name equal to the name's, case folded. -1 when none.
    int FindByName(std::string_view name, bool raw) const;
    // Every kind is looked up again, and the entries sorted again.
    void RecomputeKinds();
    // The newest date of the entries whose raw names do not begin with
    // `prefix` (ASCII case ignored); 0 when there is none.
    int64_t FindByRawNameAndDate(const char* prefix) const;
    // True for an empty filter, else when the filter occurs in the entry's
    // raw name (ASCII case ignored); false when `index` names no entry.
    bool MatchesSearchFilter(int index, const std::string& filter) const;

private:
    template <typename Less>
    void SortItems(Less less);
    void SortByDescriptors();

    // A deque: walks take entries from the front of long listings.
    std::deque<CodedItemPtr> mItems;
    CodedItemSortDescriptors mSortDescriptors;
};

template <typename Less>
void CodedFFnameList::SortItems(Less less)
{
    std::vector<CodedItemPtr> items(std::make_move_iterator(mItems.begin()), std::make_move_iterator(mItems.end()));
    std::stable_sort(items.begin(), items.end(), less);
    mItems.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}
