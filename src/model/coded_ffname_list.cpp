/*
 * Keeps a listing's entries in order under the current sort descriptors, with binary search for
 * finding places and linear work for large merges. Callers pass and receive positions counted from
 * 1, except that Merge reports rows counted from 0. Empty descriptors mean an unsorted list, where
 * new entries go to the end. The searches rely on the list already being in descriptor order, so
 * code that places an entry by hand must drop the descriptors, as Insert does.
 */
#include "model/coded_ffname_list.h"

#include "model/coded_item_sorting.h"

#include <iterator>

namespace {

// The first entry in [from, to) that does not go before the item.
template <typename Iterator>
Iterator FirstNotBefore(Iterator from, Iterator to, const CodedItem& item, const CodedItemSortDescriptors& descriptors,
                        const NameOrder& order)
{
    // The range must already be sorted by these same descriptors and name order. The probe is a
    // plain pointer, so an item can be looked up without being owned by a CodedItemPtr.
    return std::lower_bound(from, to, &item, [&](const CodedItemPtr& entry, const CodedItem* probe) {
        return CompareWithDescriptors(descriptors, *entry, *probe, order) < 0;
    });
}

}  // namespace

bool CodedFFnameList::Get(int index, CodedFFname& entry) const
{
    if (index < 1 || index > Count()) return false;
    mItems[size_t(index - 1)]->ToCodedFFname(entry);
    return true;
}

CodedItemPtr CodedFFnameList::ItemAt(int index) const
{
    if (index < 1 || index > Count()) return nullptr;
    return mItems[size_t(index - 1)];
}

// Matches by identity, not content: an equal entry held in another object gives -1.
int CodedFFnameList::IndexOf(const CodedItem* item) const
{
    for (size_t at = 0; at < mItems.size(); ++at)
        if (mItems[at].get() == item) return int(at + 1);
    return -1;
}

bool CodedFFnameList::Remove(int index, CodedFFname* entry)
{
    if (index < 1 || index > Count()) return false;
    // Copied out before the erase, which may release the entry.
    if (entry != nullptr) mItems[size_t(index - 1)]->ToCodedFFname(*entry);
    mItems.erase(mItems.begin() + (index - 1));
    return true;
}

void CodedFFnameList::Sort(int32_t sortOrder) { SetSortDescriptors(SortDescriptorsForSortOrder(sortOrder)); }

void CodedFFnameList::SetSortDescriptors(const CodedItemSortDescriptors& descriptors)
{
    mSortDescriptors = descriptors;
    SortByDescriptors();
}

void CodedFFnameList::SortByDescriptors()
{
    // Without descriptors the entries keep the order they have.
    if (mSortDescriptors.empty()) return;
    SortCodedItems(mItems, mSortDescriptors, NameOrder::FromPreferences());
}

int CodedFFnameList::SortedIndexOf(const CodedItem& item, bool* found) const
{
    if (found != nullptr) *found = false;
    if (mSortDescriptors.empty()) return Count() + 1;
    const NameOrder order = NameOrder::FromPreferences();
    const size_t position =
        size_t(FirstNotBefore(mItems.begin(), mItems.end(), item, mSortDescriptors, order) - mItems.begin());
    // The search stops at the first entry not before the item, so an equal one can only be here.
    if (found != nullptr && position < mItems.size())
        *found = CompareWithDescriptors(mSortDescriptors, item, *mItems[position], order) == 0;
    return int(position + 1);
}

int CodedFFnameList::ReplaceAndReposition(int index, const CodedFFname& entry)
{
    if (index < 1 || index > Count()) return -1;
    CodedItemPtr item = CodedItem::FromCodedFFname(entry);
    if (IsSorted()) {
        int position = SortedIndexOf(*item);
        // The old entry is still in the list during this search. With index 3, a result of 3 or 4
        // means just before or just after it, so the new entry can take its slot.
        if (position != index && position != index + 1) {
            mItems.erase(mItems.begin() + (index - 1));
            // The erase shifts later entries down by one, so the earlier position may be stale.
            position = SortedIndexOf(*item);
            mItems.insert(mItems.begin() + (position - 1), std::move(item));
            return position;
        }
    }
    mItems[size_t(index - 1)] = std::move(item);
    return index;
}

int CodedFFnameList::InsertSorted(const CodedFFname& entry)
{
    CodedItemPtr item = CodedItem::FromCodedFFname(entry);
    bool found = false;
    const int position = SortedIndexOf(*item, &found);
    // An entry that compares equal is replaced, whereas Merge keeps the existing one.
    if (found) {
        mItems[size_t(position - 1)] = std::move(item);
    } else {
        mItems.insert(mItems.begin() + (position - 1), std::move(item));
    }
    return position;
}

int CodedFFnameList::Insert(int index, const CodedFFname& entry)
{
    const int position = std::clamp(index, 1, Count() + 1);
    mItems.insert(mItems.begin() + (position - 1), CodedItem::FromCodedFFname(entry));
    // The chosen place may break the sort order, so the list counts as unsorted from here on.
    mSortDescriptors.clear();
    return position;
}

std::vector<int32_t> CodedFFnameList::Merge(const CodedFFnameList& other)
{
    std::vector<int32_t> rows;
    if (!IsSorted()) {
        // Every entry belongs at the end.
        for (const CodedItemPtr& item : other.mItems) {
            rows.push_back(int32_t(mItems.size()));
            mItems.push_back(item);
        }
        return rows;
    }
    CodedFFnameList arrived(other);
    // Sorting the copy leaves the other list's order alone and lets the cursor move only forward.
    arrived.SetSortDescriptors(mSortDescriptors);
    const NameOrder order = NameOrder::FromPreferences();
    const auto equal = [&](const CodedItem& a, const CodedItem& b) {
        return CompareWithDescriptors(mSortDescriptors, a, b, order) == 0;
    };
    // One pass that copies the runs of old entries between the new ones:
    // a large batch costs what the list's length costs, not that times the
    // batch. Each new entry goes before the first old one not before it,
    // as a search of the list after the earlier insertions would place it.
    std::deque<CodedItemPtr> merged;
    auto cursor = mItems.begin();
    for (CodedItemPtr& item : arrived.mItems) {
        const auto next = FirstNotBefore(cursor, mItems.end(), *item, mSortDescriptors, order);
        merged.insert(merged.end(), std::make_move_iterator(cursor), std::make_move_iterator(next));
        cursor = next;
        // Equal to the entry before its place (an old one, or one of this
        // batch) or the one after it: the existing entry stays.
        if (!merged.empty() && equal(*merged.back(), *item)) continue;
        if (cursor != mItems.end() && equal(**cursor, *item)) continue;
        // Merged only grows at its end, so this row is final. Old b, d with new a, c, d gives a,
        // b, c, d and rows 0 and 2.
        rows.push_back(int32_t(merged.size()));
        merged.push_back(std::move(item));
    }
    merged.insert(merged.end(), std::make_move_iterator(cursor), std::make_move_iterator(mItems.end()));
    mItems = std::move(merged);
    return rows;
}

void CodedFFnameList::RecomputeKinds()
{
    // Zero marks a kind as not computed yet; the order may depend on kinds, so sorting follows.
    for (const CodedItemPtr& item : mItems) item->SetKindIndex(0);
    SortByDescriptors();
}
