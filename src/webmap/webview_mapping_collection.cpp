/*
 * Keeps the mappings in stored order and derives the host-sorted view from that list when Get is
 * asked for it. The sorted view is a cache: UpdateSortedList fills it, and each method that
 * changes the stored list ends by dropping it, so a new one that changes the list must do the
 * same. Replace and EraseItem look for the same object, FindEqual compares the address texts, and
 * FindForLocation tries to translate the location through each item and compares the scores.
 */
#include "webmap/webview_mapping_collection.h"

#include "core/assertion.h"

#include <algorithm>

namespace {

std::string HostSortText(const std::string& host)
{
    std::string lowered = host;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    if (lowered.compare(0, 4, "ftp.") == 0 || lowered.compare(0, 4, "www.") == 0) lowered.erase(0, 4);
    return lowered;
}

}  // namespace

int CompareHostsIgnoringPrefix(const std::string& a, const std::string& b)
{
    // std::string compares as unsigned bytes, a prefix first.
    return HostSortText(a).compare(HostSortText(b));
}

bool WebViewMappingLessByHost(const WebViewMappingPtr& a, const WebViewMappingPtr& b)
{
    const int order = CompareHostsIgnoringPrefix(a->GetServerSpec()->GetHost(), b->GetServerSpec()->GetHost());
    if (order != 0) return order < 0;
    // Equal hosts fall back to the order of the pointers' ownership, which keeps the comparison
    // strict but has no relation to the stored order.
    return a.owner_before(b);
}

WebViewMappingCollection::WebViewMappingCollection(std::vector<Utilities::required_ptr<const WebViewMapping>> items)
    : mItems(std::move(items))
{
}

void WebViewMappingCollection::Append(Utilities::required_ptr<const WebViewMapping> mapping)
{
    mItems.push_back(std::move(mapping));
    DropSortedList();
}

WebViewMappingPtr WebViewMappingCollection::Get(uint32_t index, SortOrder order) const
{
    if (index >= Count()) AssertionFailed("index < Count()", __func__, __FILE__, __LINE__);
    // Reversal mirrors the index, not the list, so one sorted cache serves both directions: with 3
    // items, index 0 reads item 2. The range check has to come first, because the unsigned
    // subtraction would wrap for an index past the end.
    if (order.second) index = Count() - 1 - index;
    if (order.first == kStoredOrder) return mItems[index].get_shared();
    UpdateSortedList(order.first);
    return mSortedItems[index];
}

void WebViewMappingCollection::UpdateSortedList(ESortKey key) const
{
    if (mSortedKey && *mSortedKey == key) return;
    std::vector<WebViewMappingPtr> sorted;
    sorted.reserve(mItems.size());
    for (const auto& item : mItems) sorted.push_back(item.get_shared());
    if (key != kSortByHost) AssertionFailed("false", __func__, __FILE__, __LINE__);
    std::sort(sorted.begin(), sorted.end(), WebViewMappingLessByHost);
    mSortedItems = std::move(sorted);
    mSortedKey = key;
}

void WebViewMappingCollection::Replace(const WebViewMappingPtr& old, const WebViewMappingPtr& replacement)
{
    Utilities::required_ptr<const WebViewMapping> newItem(replacement);
    auto found = std::find_if(mItems.begin(), mItems.end(),
                              [&](const auto& item) { return item.get_shared() == old; });
    if (found != mItems.end()) {
        *found = newItem;
    } else {
        mItems.push_back(newItem);
    }
    DropSortedList();
}

void WebViewMappingCollection::EraseItemAtIndex(uint32_t index)
{
    if (index >= Count()) AssertionFailed("index < Count()", __func__, __FILE__, __LINE__);
    mItems.erase(mItems.begin() + index);
    DropSortedList();
}

void WebViewMappingCollection::EraseItem(const WebViewMappingPtr& mapping)
{
    auto item = std::find_if(mItems.begin(), mItems.end(),
                             [&](const auto& each) { return each.get_shared() == mapping; });
    if (item == mItems.end()) AssertionFailed("item != mItems.end()", __func__, __FILE__, __LINE__);
    mItems.erase(item);
    DropSortedList();
}

WebViewMappingPtr WebViewMappingCollection::FindForLocation(const RemoteItemSpecConstPtr& location,
                                                            bool direction) const
{
    WebViewMappingPtr best;
    int32_t bestScore = 0;
    for (const auto& item : mItems) {
        int32_t score = 0;
        if (!TranslateThroughMapping(*item, location, &score, direction)) continue;
        // Testing best lets a first match win even with score 0. The strict comparison keeps the
        // earlier of equals, so scores 5, 9, 9 pick the second item.
        if (!best || score > bestScore) {
            best = item.get_shared();
            bestScore = score;
        }
    }
    return best;
}

WebViewMappingPtr WebViewMappingCollection::FindEqual(const WebViewMapping& mapping) const
{
    for (const auto& item : mItems) {
        if (WebViewMappingsEqual(*item, mapping)) return item.get_shared();
    }
    return {};
}

void WebViewMappingCollection::DropSortedList()
{
    // The key, not the list, marks the cache as stale, since an empty sorted list is also the
    // right view of an empty collection.
    mSortedItems.clear();
    mSortedKey.reset();
}
