// The linear searches of a listing: type-select, search by name, the newest
// date and the search filter.
#include "model/coded_ffname_list.h"

#include "core/text_conversion.h"
#include "model/listed_names.h"
#include "model/name_collation.h"
#include "system/text_utilities.h"

#include <cstring>

namespace {

enum class EDirection { forward, backward };

// One pass keeping the best entry so far and whether it lies on the wanted
// side of the name (after it going forward, before it going backward). An
// entry on the wanted side beats one that is not; among entries on the
// wanted side the nearest to the name wins, among the others the farthest
// (the greatest going forward, so the search wraps to the start); equal
// names never replace, so the earliest of them wins.
int NextItem(const std::deque<CodedItemPtr>& items, const std::string& name, bool caseSensitive,
             EDirection direction)
{
    if (items.empty()) return -1;
    const std::string key = NameCollationKey(name, caseSensitive ? ENameCollation::caseSensitive
                                                                 : ENameCollation::standard);
    const NameOrder order{false, caseSensitive};
    // +1: on the wanted side when the entry's name is greater than the name.
    const int side = direction == EDirection::forward ? 1 : -1;
    const auto onWantedSide = [&](const CodedItem& item) {
        return item.CompareNameWithKey(key, name, caseSensitive) * side > 0;
    };
    size_t best = 0;
    bool bestOnSide = onWantedSide(*items[0]);
    for (size_t at = 1; at < items.size(); ++at) {
        const CodedItem& entry = *items[at];
        // Positive when the entry lies farther along the direction than best.
        const int beyond = entry.CompareByName(*items[best], order) * side;
        const bool entryOnSide = onWantedSide(entry);
        if ((!bestOnSide && beyond > 0) || (bestOnSide && entryOnSide && beyond < 0)) {
            best = at;
            bestOnSide = entryOnSide;
        }
    }
    return int(best + 1);
}

}  // namespace

int CodedFFnameList::NextItemForward(const std::string& name, bool caseSensitive) const
{
    return NextItem(mItems, name, caseSensitive, EDirection::forward);
}

int CodedFFnameList::NextItemBackward(const std::string& name, bool caseSensitive) const
{
    return NextItem(mItems, name, caseSensitive, EDirection::backward);
}

int CodedFFnameList::FindByName(std::string_view name, bool raw) const
{
    if (raw) {
        for (size_t at = 0; at < mItems.size(); ++at)
            if (mItems[at]->GetRawName() == name) return int(at + 1);
        return -1;
    }
    const std::string display = ListedNameAsText(std::string(name));
    for (size_t at = 0; at < mItems.size(); ++at)
        if (EqualIgnoringCase(mItems[at]->GetName(), display)) return int(at + 1);
    return -1;
}

int64_t CodedFFnameList::FindByRawNameAndDate(const char* prefix) const
{
    const size_t length = std::strlen(prefix);
    int64_t newest = 0;
    for (const CodedItemPtr& item : mItems) {
        if (strncmpNoCase(item->GetRawName().c_str(), prefix, length) == 0) continue;
        newest = std::max(newest, item->GetLDate());
    }
    return newest;
}

bool CodedFFnameList::MatchesSearchFilter(int index, const std::string& filter) const
{
    // Asked of every row on each keystroke: no copy of the row's pointer.
    if (index < 1 || index > Count()) return false;
    if (filter.empty()) return true;
    const std::string& name = mItems[size_t(index - 1)]->GetRawName();
    return findSubstring(filter.c_str(), name.c_str(), 0, int64_t(name.size()), false, false) >= 0;
}
