/*
 * Turns a listing's sort order into the descriptors to sort by, and into two user defaults, a
 * column id and a direction, that are saved and read back. Saving and loading both go through
 * ListingColumnId, so changing one of its strings makes orders saved under the old one
 * unrecognised.
 */
#include "ui/transfer/listing_order.h"

#include "model/name_collation.h"
#include "platform/user_defaults.h"
#include "platform/value.h"

namespace {

constexpr const char* kSortColumnKey = "TransferWindowSortColumnId";
constexpr const char* kSortAscendingKey = "TransferWindowSortAscending";

}  // namespace

bool DefaultAscending(ListingColumn column)
{
    return column == ListingColumn::Name || column == ListingColumn::Kind;
}

const char* ListingColumnId(ListingColumn column)
{
    switch (column) {
    case ListingColumn::Name: return "Name";
    case ListingColumn::Kind: return "Kind";
    case ListingColumn::Size: return "Size";
    case ListingColumn::Date: return "Date";
    }
    return "Name";
}

CodedItemSortDescriptors DescriptorsForOrder(const ListingOrder& order)
{
    switch (order.column) {
    case ListingColumn::Name: return {{ECodedItemComparator::byName, order.ascending}};
    case ListingColumn::Kind: return {{ECodedItemComparator::byKind, order.ascending}};
    case ListingColumn::Size: return {{ECodedItemComparator::bySize, order.ascending}};
    case ListingColumn::Date: return {{ECodedItemComparator::byDate, order.ascending}};
    }
    // Reached only for a value outside the four columns; the direction in `order` is then ignored.
    return {{ECodedItemComparator::byName, true}};
}

// A missing or unknown column gives the default ListingOrder, and the saved direction is not read.
// A known column without a usable direction takes its own default: "Size" alone gives descending,
// since DefaultAscending is true just for Name and Kind.
ListingOrder SavedListingOrder()
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    const auto column = platform::As<platform::String>(defaults.copyValue(kSortColumnKey));
    if (!column) return {};
    for (ListingColumn candidate : {ListingColumn::Name, ListingColumn::Kind, ListingColumn::Size, ListingColumn::Date}) {
        if (column->utf8() != ListingColumnId(candidate)) continue;
        const auto ascending = platform::As<platform::Boolean>(defaults.copyValue(kSortAscendingKey));
        return {candidate, ascending ? ascending->value() : DefaultAscending(candidate)};
    }
    return {};
}

void SaveListingOrder(const ListingOrder& order)
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    defaults.setValue(kSortColumnKey, platform::MakeString(ListingColumnId(order.column)));
    defaults.setValue(kSortAscendingKey, platform::MakeBool(order.ascending));
    defaults.synchronize();
}

int CompareDisplayNames(const std::string& a, const std::string& b)
{
    // Names are ordered by collation key, not by their bytes; both keys need the same
    // ENameCollation to be comparable.
    return CompareCollationKeys(NameCollationKey(a, ENameCollation::standard),
                                NameCollationKey(b, ENameCollation::standard));
}
