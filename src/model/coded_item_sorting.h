// Sorting rows by descriptors, fast enough for a header click on a listing
// of 100,000 entries: each row is reduced to what its first descriptor
// compares (a number, the folder flag, the name's collation key copied into
// one block), so that most comparisons touch no row object; rows equal in
// all of that are compared in full.
#pragma once

#include "model/coded_item.h"
#include "model/coded_item_sort.h"

#include <deque>

// Stable: rows equal under every descriptor keep their order.
void SortCodedItems(std::deque<CodedItemPtr>& items, const CodedItemSortDescriptors& descriptors,
                    const NameOrder& order);
