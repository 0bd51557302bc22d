/*
 * Decides by parent folder: the parents that lie in no chosen item are gathered once each, and an
 * item stays when its own parent is among them.
 */
#include "engine/services/local_items.h"

#include <algorithm>

std::vector<Utilities::FileRef> RemoveNestedItems(const std::vector<Utilities::FileRef>& items)
{
    std::vector<Utilities::FileRef> parents;
    parents.reserve(items.size());
    for (const Utilities::FileRef& item : items) parents.push_back(item.GetParent());

    // The distinct parents that are neither chosen nor inside a chosen item.
    std::vector<Utilities::FileRef> kept;
    for (const Utilities::FileRef& parent : parents) {
        const auto same = [&](const Utilities::FileRef& other) { return Utilities::SameFSRef(parent, other); };
        if (std::any_of(kept.begin(), kept.end(), same)) continue;
        const bool nested = std::any_of(items.begin(), items.end(),
                                        [&](const Utilities::FileRef& item) { return parent.IsInside(item); });
        if (!nested) kept.push_back(parent);
    }

    std::vector<Utilities::FileRef> result;
    // parents[i] belongs to items[i], so both lists must keep the same order. Choosing /a, /a/b/c
    // and /d gives the parents /, /a/b and /; /a/b lies inside /a and is dropped, so /a and /d
    // stay.
    for (size_t i = 0; i < items.size(); ++i) {
        const auto same = [&](const Utilities::FileRef& other) { return Utilities::SameFSRef(parents[i], other); };
        if (std::any_of(kept.begin(), kept.end(), same)) result.push_back(items[i]);
    }
    return result;
}
