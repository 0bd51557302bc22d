#include "model/coded_item_sorting.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint64_t kTopBit = uint64_t(1) << 63;

// The first eight bytes of a collation key as a number in the keys' byte
// order; shorter keys are padded with zero bytes, which sort first as the
// end of a key does.
uint64_t KeyPrefix(const std::string& key)
{
    uint64_t prefix = 0;
    for (size_t at = 0; at < 8; ++at) prefix = (prefix << 8) | (at < key.size() ? uint8_t(key[at]) : 0);
    return prefix;
}

// One row reduced to what its first descriptor compares: a primary value
// (size, date or the kind's rank) and then the name (folder flag first when
// folders go first, the collation key), all held in the row or in one
// contiguous block of keys, so most comparisons touch no row object.
struct SortRow {
    uint64_t primary;
    uint64_t keyPrefix;
    uint32_t keyOffset;
    uint32_t keyLength;
    uint32_t from;  // the row's place before sorting
    uint8_t notFolder;
};

// How the first descriptor compares: the primary, then the name in its own
// direction (the size and date orders break ties by the reversed name),
// then the whole result in the descriptor's direction.
struct RowOrder {
    int nameDirection = 1;
    int direction = 1;
};

RowOrder RowOrderOf(const CodedItemSortDescriptor& descriptor)
{
    RowOrder order;
    order.direction = descriptor.ascending ? 1 : -1;
    switch (descriptor.comparator) {
    case ECodedItemComparator::reverseByName: order.direction = -order.direction; break;
    case ECodedItemComparator::bySize:
    case ECodedItemComparator::byDate: order.nameDirection = -1; break;
    case ECodedItemComparator::byName:
    case ECodedItemComparator::byKind: break;
    }
    return order;
}

template <typename T>
int Order(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The kinds' ranks in the order of their keys; kinds with equal keys share
// a rank.
std::unordered_map<int32_t, uint64_t> KindRanks(const std::vector<CodedItemPtr>& items)
{
    std::unordered_map<int32_t, const std::string*> keys;
    for (const CodedItemPtr& item : items) keys.emplace(item->ResolvedKindIndex(), &item->KindKey());
    std::vector<std::pair<const std::string*, int32_t>> byKey;
    for (const auto& [index, key] : keys) byKey.emplace_back(key, index);
    std::sort(byKey.begin(), byKey.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::unordered_map<int32_t, uint64_t> ranks;
    uint64_t rank = 0;
    for (size_t at = 0; at < byKey.size(); ++at) {
        if (at > 0 && *byKey[at].first != *byKey[at - 1].first) ++rank;
        ranks[byKey[at].second] = rank;
    }
    return ranks;
}

uint64_t PrimaryOf(const CodedItem& item, ECodedItemComparator comparator,
                   const std::unordered_map<int32_t, uint64_t>& kindRanks)
{
    switch (comparator) {
    case ECodedItemComparator::bySize: return uint64_t(item.GetSize()) ^ kTopBit;
    case ECodedItemComparator::byDate: return uint64_t(item.GetLDate()) ^ kTopBit;
    case ECodedItemComparator::byKind: return kindRanks.at(item.ResolvedKindIndex());
    case ECodedItemComparator::byName:
    case ECodedItemComparator::reverseByName: break;
    }
    return 0;
}

}  // namespace

void SortCodedItems(std::deque<CodedItemPtr>& items, const CodedItemSortDescriptors& descriptors,
                    const NameOrder& order)
{
    if (descriptors.empty() || items.size() < 2) return;
    std::vector<CodedItemPtr> before(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    const CodedItemSortDescriptor& first = descriptors.front();
    const std::unordered_map<int32_t, uint64_t> kindRanks =
        first.comparator == ECodedItemComparator::byKind ? KindRanks(before) : std::unordered_map<int32_t, uint64_t>();

    std::string keys;
    std::vector<SortRow> rows;
    rows.reserve(before.size());
    for (size_t at = 0; at < before.size(); ++at) {
        const CodedItem& item = *before[at];
        const std::string& key = item.NameKey(order.caseSensitive);
        const bool folderFirst = order.foldersFirst && item.GetCode() == FOLDER_FF_CODE;
        rows.push_back({PrimaryOf(item, first.comparator, kindRanks), KeyPrefix(key), uint32_t(keys.size()),
                        uint32_t(key.size()), uint32_t(at), uint8_t(order.foldersFirst && !folderFirst)});
        keys += key;
    }
    const RowOrder rowOrder = RowOrderOf(first);
    const auto compareNames = [&](const SortRow& a, const SortRow& b) {
        if (const int byFolder = Order(a.notFolder, b.notFolder)) return byFolder;
        if (const int byPrefix = Order(a.keyPrefix, b.keyPrefix)) return byPrefix;
        const int byKey = std::memcmp(keys.data() + a.keyOffset, keys.data() + b.keyOffset,
                                      std::min(a.keyLength, b.keyLength));
        return byKey != 0 ? Order(byKey, 0) : Order(a.keyLength, b.keyLength);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const SortRow& a, const SortRow& b) {
        int result = Order(a.primary, b.primary);
        if (result == 0) result = rowOrder.nameDirection * compareNames(a, b);
        // Equal keys: the whole comparison, bytes and later descriptors.
        if (result == 0) return CompareWithDescriptors(descriptors, *before[a.from], *before[b.from], order) < 0;
        return rowOrder.direction * result < 0;
    });
    items.clear();
    for (const SortRow& row : rows) items.push_back(std::move(before[row.from]));
}
