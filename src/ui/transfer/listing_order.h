// The order of a transfer window's listing: the column it is sorted by and
// the direction, the comparison of two entries under that order, and the
// operations that keep a listing in it (sort, sorted insert, merge).
// The table's header click changes the order; the order chosen last is
// kept in the user defaults for the next window.
#pragma once

#include "model/coded_ffname.h"

#include <set>
#include <string>

enum class ListingColumn { Name = 0, Kind = 1, Size = 2, Date = 3 };

struct ListingOrder {
    ListingColumn column = ListingColumn::Name;
    bool ascending = true;
};

// The direction a column sorts in when first chosen: names and kinds
// ascending, sizes and dates largest or newest first.
bool DefaultAscending(ListingColumn column);
// "Name", "Kind", "Size", "Date".
const char* ListingColumnId(ListingColumn column);

// The order kept in the user defaults ("TransferWindowSortColumnId",
// "TransferWindowSortAscending"); name ascending when none is kept or the
// kept column is unknown.
ListingOrder SavedListingOrder();
void SaveListingOrder(const ListingOrder& order);

// The kind text shown for an entry.
std::string EntryKindText(const CodedFFname& entry);

// Negative, 0 or positive as a sorts before, with or after b.
int CompareEntries(const CodedFFname& a, const CodedFFname& b, const ListingOrder& order);
// Display names compared as a file browser does: digit runs by value,
// letters without regard to case unless "CaseSensitiveNames" is on.
int CompareNames(const char* a, const char* b, bool caseSensitive);

// Sorts the whole list, keeping equal entries in their order.
void SortListing(CodedFFnameList& list, const ListingOrder& order);
// The 1-based index where the entry belongs; `found` says whether an equal
// entry is there.
int SortedIndexOf(const CodedFFnameList& list, const CodedFFname& entry, const ListingOrder& order, bool* found);
// Inserts at the sorted place, replacing an equal entry there; the index.
int InsertSorted(CodedFFnameList& list, const CodedFFname& entry, const ListingOrder& order);
// Replaces entry `index` and moves it to its sorted place; the new index.
int ReplaceAndReposition(CodedFFnameList& list, int index, const CodedFFname& entry, const ListingOrder& order);
// Merges the entries in order, skipping those already listed (same name);
// the 0-based rows of the inserted entries.
std::set<int> MergeSorted(CodedFFnameList& list, const CodedFFnameList& other, const ListingOrder& order);
