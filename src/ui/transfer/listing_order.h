// The order of a transfer window's file table: the column it is sorted by
// and the direction, as the listing's sort descriptors. A header click
// changes the order; the order chosen last is kept in the user defaults
// for the next window.
#pragma once

#include "model/coded_item_sort.h"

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
CodedItemSortDescriptors DescriptorsForOrder(const ListingOrder& order);

// The order kept in the user defaults ("TransferWindowSortColumnId",
// "TransferWindowSortAscending"); name ascending when none is kept or the
// kept column is unknown.
ListingOrder SavedListingOrder();
void SaveListingOrder(const ListingOrder& order);

// -1, 0 or 1 as name a sorts before, with or after b in the file
// browsers' order (digit runs by value, case aside).
int CompareDisplayNames(const std::string& a, const std::string& b);
