#include "ui/transfer/listing_order.h"

#include "platform/user_defaults.h"
#include "platform/value.h"
#include "prefs/preferences_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kSortColumnKey = "TransferWindowSortColumnId";
constexpr const char* kSortAscendingKey = "TransferWindowSortAscending";

int Sign(int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

unsigned char Folded(unsigned char c, bool caseSensitive)
{
    return caseSensitive ? c : static_cast<unsigned char>(std::tolower(c));
}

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

ListingOrder SavedListingOrder()
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    ListingOrder order;
    const auto column = platform::As<platform::String>(defaults.copyValue(kSortColumnKey));
    if (!column) return order;
    for (ListingColumn candidate : {ListingColumn::Name, ListingColumn::Kind, ListingColumn::Size, ListingColumn::Date}) {
        if (column->utf8() != ListingColumnId(candidate)) continue;
        order.column = candidate;
        const auto ascending = platform::As<platform::Boolean>(defaults.copyValue(kSortAscendingKey));
        order.ascending = ascending ? ascending->value() : DefaultAscending(candidate);
        return order;
    }
    return ListingOrder{};
}

void SaveListingOrder(const ListingOrder& order)
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    defaults.setValue(kSortColumnKey, platform::MakeString(ListingColumnId(order.column)));
    defaults.setValue(kSortAscendingKey, platform::MakeBool(order.ascending));
    defaults.synchronize();
}

std::string EntryKindText(const CodedFFname& entry)
{
    if (entry.code == FOLDER_FF_CODE) return "Folder";
    if (entry.code == ALIAS_FF_CODE) return "Alias";
    const char* dot = std::strrchr(entry.name, '.');
    if (dot == nullptr || dot == entry.name || dot[1] == '\0') return "Document";
    std::string extension(dot + 1);
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension + " file";
}

int CompareNames(const char* a, const char* b, bool caseSensitive)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *y != 0) {
        if (std::isdigit(*x) && std::isdigit(*y)) {
            // Runs of digits compare by value: leading zeros skipped, then
            // the longer run is the larger number.
            while (*x == '0' && std::isdigit(x[1])) ++x;
            while (*y == '0' && std::isdigit(y[1])) ++y;
            size_t lengthX = 0, lengthY = 0;
            while (std::isdigit(x[lengthX])) ++lengthX;
            while (std::isdigit(y[lengthY])) ++lengthY;
            if (lengthX != lengthY) return lengthX < lengthY ? -1 : 1;
            if (const int digits = std::memcmp(x, y, lengthX); digits != 0) return digits < 0 ? -1 : 1;
            x += lengthX;
            y += lengthY;
            continue;
        }
        const unsigned char cx = Folded(*x, caseSensitive), cy = Folded(*y, caseSensitive);
        if (cx != cy) return cx < cy ? -1 : 1;
        ++x;
        ++y;
    }
    if (*x != 0 || *y != 0) return *x == 0 ? -1 : 1;
    // Names equal but for case still have an order, so that sorting is stable
    // across listings.
    return caseSensitive ? 0 : Sign(std::strcmp(a, b));
}

int CompareEntries(const CodedFFname& a, const CodedFFname& b, const ListingOrder& order)
{
    const bool caseSensitive = CaseSensitiveNames.Get();
    const int byName = CompareNames(a.name, b.name, caseSensitive);
    int result = 0;
    switch (order.column) {
    case ListingColumn::Name:
        if (FoldersFirstSorting.Get() && (a.code == FOLDER_FF_CODE) != (b.code == FOLDER_FF_CODE))
            return a.code == FOLDER_FF_CODE ? -1 : 1;
        result = byName;
        break;
    case ListingColumn::Kind: result = CompareNames(EntryKindText(a).c_str(), EntryKindText(b).c_str(), false); break;
    case ListingColumn::Size: result = Sign(a.size - b.size); break;
    case ListingColumn::Date: result = Sign(a.ldate - b.ldate); break;
    }
    if (!order.ascending) result = -result;
    // Equal keys appear in ascending name order whichever the direction.
    return result != 0 ? result : byName;
}

void SortListing(CodedFFnameList& list, const ListingOrder& order)
{
    list.Sort([&](const CodedFFname& a, const CodedFFname& b) { return CompareEntries(a, b, order) < 0; });
}

int SortedIndexOf(const CodedFFnameList& list, const CodedFFname& entry, const ListingOrder& order, bool* found)
{
    int low = 1, high = list.Count() + 1;
    CodedFFname probe;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        list.Get(middle, probe);
        if (CompareEntries(probe, entry, order) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (found != nullptr) *found = list.Get(low, probe) && CompareEntries(probe, entry, order) == 0;
    return low;
}

int InsertSorted(CodedFFnameList& list, const CodedFFname& entry, const ListingOrder& order)
{
    bool found = false;
    const int index = SortedIndexOf(list, entry, order, &found);
    if (found) {
        list.Replace(index, entry);
    } else {
        list.Insert(index, entry);
    }
    return index;
}

int ReplaceAndReposition(CodedFFnameList& list, int index, const CodedFFname& entry, const ListingOrder& order)
{
    const int place = SortedIndexOf(list, entry, order, nullptr);
    if (place == index || place == index + 1) {
        list.Replace(index, entry);
        return index;
    }
    list.Remove(index);
    const int moved = SortedIndexOf(list, entry, order, nullptr);
    list.Insert(moved, entry);
    return moved;
}

std::set<int> MergeSorted(CodedFFnameList& list, const CodedFFnameList& other, const ListingOrder& order)
{
    CodedFFnameList incoming = other;
    SortListing(incoming, order);
    std::set<int> rows;
    CodedFFname entry;
    for (int at = 1; incoming.Get(at, entry); ++at) {
        bool found = false;
        const int index = SortedIndexOf(list, entry, order, &found);
        if (found) continue;
        list.Insert(index, entry);
        rows.insert(index - 1);
    }
    return rows;
}
