// An ordered list of web address mappings: the user's own, or the built-in
// templates. It keeps the stored order (new mappings at the end, replacements
// in place), offers a view sorted by server host, finds the mapping that best
// fits a location and the mapping equal to a given one.
#pragma once

#include "webmap/webview_mapping.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class WebViewMappingCollection {
public:
    // A four-character code; 'WVFH' orders by server host, 0 is the stored
    // order.
    using ESortKey = uint32_t;
    static constexpr ESortKey kStoredOrder = 0;
    static constexpr ESortKey kSortByHost = 0x57564648;  // 'WVFH'
    // A sort key and whether the order is reversed.
    using SortOrder = std::pair<ESortKey, bool>;

    WebViewMappingCollection() = default;
    explicit WebViewMappingCollection(std::vector<Utilities::required_ptr<const WebViewMapping>> items);

    void Append(Utilities::required_ptr<const WebViewMapping> mapping);
    uint32_t Count() const { return uint32_t(mItems.size()); }
    // The mapping at index in the given order. An index at or past Count()
    // is a failed assertion: a stale row must not read past the list.
    WebViewMappingPtr Get(uint32_t index, SortOrder order = {kStoredOrder, false}) const;
    void UpdateSortedList(ESortKey key) const;

    // The item that is old (the same object) becomes replacement; when old
    // is not in the list, replacement is appended.
    void Replace(const WebViewMappingPtr& old, const WebViewMappingPtr& replacement);
    // Index in stored order; one at or past Count() is a failed assertion.
    void EraseItemAtIndex(uint32_t index);
    // Erases the item that is mapping (the same object); a mapping not in
    // the list is a failed assertion and changes nothing.
    void EraseItem(const WebViewMappingPtr& mapping);

    // The mapping of the deepest folder that covers the location in the
    // direction (the earlier one on equal depth), or empty.
    WebViewMappingPtr FindForLocation(const RemoteItemSpecConstPtr& location, bool direction) const;
    // The first mapping with the same two address texts, or empty.
    WebViewMappingPtr FindEqual(const WebViewMapping& mapping) const;

private:
    void DropSortedList();

    std::vector<Utilities::required_ptr<const WebViewMapping>> mItems;
    mutable std::vector<WebViewMappingPtr> mSortedItems;
    mutable std::optional<ESortKey> mSortedKey;
};

using WebViewMappingCollectionPtr = boost::shared_ptr<WebViewMappingCollection>;

// Host order: ASCII case and one leading "ftp." or "www." ignored.
int CompareHostsIgnoringPrefix(const std::string& a, const std::string& b);
bool WebViewMappingLessByHost(const WebViewMappingPtr& a, const WebViewMappingPtr& b);
