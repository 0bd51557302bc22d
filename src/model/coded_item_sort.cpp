#include "model/coded_item_sort.h"

int CodedItemSortDescriptor::Compare(const CodedItem& a, const CodedItem& b, const NameOrder& order) const
{
    int result = 0;
    switch (comparator) {
    case ECodedItemComparator::byName: result = a.CompareByName(b, order); break;
    case ECodedItemComparator::reverseByName: result = -a.CompareByName(b, order); break;
    case ECodedItemComparator::byKind: result = a.CompareByKind(b, order); break;
    case ECodedItemComparator::bySize: result = a.CompareBySize(b, order); break;
    case ECodedItemComparator::byDate: result = a.CompareByDate(b, order); break;
    }
    return ascending ? result : -result;
}

const char* CodedItemSortDescriptor::Key() const
{
    switch (comparator) {
    case ECodedItemComparator::byKind: return "kindCodedItem";
    case ECodedItemComparator::bySize: return "sizeCodedItem";
    case ECodedItemComparator::byDate: return "dateCodedItem";
    case ECodedItemComparator::byName:
    case ECodedItemComparator::reverseByName: break;
    }
    return "nameCodedItem";
}

CodedItemSortDescriptors SortDescriptorsForSortOrder(int32_t sortOrder)
{
    switch (sortOrder) {
    case 1:
    case 4:
    case 6:
    case 7: return {{ECodedItemComparator::byName, true}};
    case 2: return {{ECodedItemComparator::byDate, false}};
    case 3: return {{ECodedItemComparator::bySize, false}};
    case 5: return {{ECodedItemComparator::byKind, true}};
    default: return {};
    }
}

int CompareWithDescriptors(const CodedItemSortDescriptors& descriptors, const CodedItem& a, const CodedItem& b,
                           const NameOrder& order)
{
    for (const CodedItemSortDescriptor& descriptor : descriptors)
        if (const int result = descriptor.Compare(a, b, order)) return result;
    return 0;
}
