// How a listing is ordered: a list of sort descriptors, each naming one of
// the rows' comparators and a direction, tried in turn until one tells two
// rows apart. The file list's columns hand their descriptors to the listing;
// the engine and the stored settings speak of the classic sort orders 0 to 7.
#pragma once

#include "model/coded_item.h"

#include <cstdint>
#include <vector>

enum class ECodedItemComparator {
    byName,
    reverseByName,
    byKind,
    bySize,
    byDate,
};

struct CodedItemSortDescriptor {
    ECodedItemComparator comparator = ECodedItemComparator::byName;
    bool ascending = true;

    // The comparator's result, negated when descending.
    int Compare(const CodedItem& a, const CodedItem& b, const NameOrder& order) const;
    // The same comparator the other way round (a second click on a column).
    CodedItemSortDescriptor Reversed() const { return {comparator, !ascending}; }
    // The column key the descriptor sorts by: "nameCodedItem", "kindCodedItem",
    // "sizeCodedItem" or "dateCodedItem".
    const char* Key() const;

    friend bool operator==(const CodedItemSortDescriptor&, const CodedItemSortDescriptor&) = default;
};

// Empty: unsorted.
using CodedItemSortDescriptors = std::vector<CodedItemSortDescriptor>;

// The classic sort orders: 1, 4, 6 and 7 name ascending, 2 date descending
// (newest first), 3 size descending (largest first), 5 kind ascending; any
// other value, 0 included, unsorted.
CodedItemSortDescriptors SortDescriptorsForSortOrder(int32_t sortOrder);

// The descriptors in turn: the first non-zero result, else 0.
int CompareWithDescriptors(const CodedItemSortDescriptors& descriptors, const CodedItem& a, const CodedItem& b,
                           const NameOrder& order);
