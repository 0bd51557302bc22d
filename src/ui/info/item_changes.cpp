/*
 * Works out values for the Info window without touching any window or server: what several items
 * have in common, the text for their owner or group, the bits to send for one item, and whether a
 * typed name is acceptable. CombineOwnership produces the owner and its "same" flag that OwnerText
 * takes. Permissions travel as bits plus a mask of the known ones, both when items are combined
 * and when a change is applied.
 */
#include "ui/info/item_changes.h"

#include "core/localized_string.h"
#include "model/coded_ffname.h"

CombinedOwnership CombineOwnership(const std::vector<ItemAccessSpecPtr>& items, const std::vector<uint16_t>& special)
{
    CombinedOwnership combined;
    bool first = true;
    // An unknown owner beside a known one, in either order, is not "the
    // same owner".
    bool unknownOwner = false;
    bool unknownGroup = false;
    // Runs once per item for the owner and once for the group, each with its own flags. With an
    // unknown owner followed by "ann", the first call sets unknownSeen and the second fills
    // running and clears same. If all are unknown, same stays true and running stays empty.
    const auto combine = [](std::optional<std::string>& running, bool& same, bool& unknownSeen,
                            const std::optional<std::string>& own) {
        if (!own) {
            unknownSeen = true;
            if (running) same = false;
        } else if (!running) {
            running = own;
            if (unknownSeen) same = false;
        } else if (*own != *running) {
            same = false;
        }
    };
    for (size_t index = 0; index < items.size(); ++index) {
        const RemoteItemInfo& info = *items[index]->GetRemoteItemSpec()->GetInfo();
        std::optional<uint16_t> bits = info.GetPermissions();
        if (!bits) {
            // The bits are left as they were; with a mask of 0 none of them counts as known.
            combined.permissions.mask = 0;
            break;
        }
        const uint16_t own = index < special.size() ? uint16_t(special[index] & kSpecialPermissionBits) : 0;
        bits = uint16_t((*bits & kAllPermissionBits) | own);
        if (first) {
            combined.permissions = {*bits, kEveryPermissionBit};
            first = false;
        } else {
            // Drops every bit in which this item differs. For 0755 and then 0744 the difference is
            // 0011, so the mask goes from 07777 to 07766 and the bits become 0744. The mask only
            // shrinks, so a dropped bit never returns.
            combined.permissions.mask &= uint16_t(~(combined.permissions.bits ^ *bits));
            combined.permissions.bits &= combined.permissions.mask;
        }
        combine(combined.owner, combined.sameOwner, unknownOwner, info.GetOwner());
        combine(combined.group, combined.sameGroup, unknownGroup, info.GetGroup());
    }
    return combined;
}

std::string OwnerText(const std::optional<std::string>& owner, bool same, bool group)
{
    // The owner is tested as well as same, because same is also true when no item had a known
    // owner.
    if (owner && same) return *owner;
    if (owner)
        return group ? LocalizedString("multiple groups", "Info window for multiple items: multiple groups string")
                     : LocalizedString("multiple owners", "Info window for multiple items: multiple owners string");
    return group ? LocalizedString("unknown", "Info window for multiple items: unknown group string")
                 : LocalizedString("unknown", "Info window for multiple items: unknown owner string");
}

std::optional<uint16_t> NewPermissionBits(std::optional<uint16_t> current, uint16_t special, PermissionsPair change)
{
    const uint16_t mask = change.mask & kEveryPermissionBit;
    // With unknown permissions, a mask of 0700 would leave six bits without a value, so nothing is
    // returned; a mask of 0777 is enough.
    if (!current && (mask & kAllPermissionBits) != kAllPermissionBits) return std::nullopt;
    const uint16_t own = uint16_t((current.value_or(0) & kAllPermissionBits) | (special & kSpecialPermissionBits));
    // With current 0644, special 04000 and a change that sets 0111 under mask 0111, own is 04644
    // and the result is 04755.
    return uint16_t((own & ~mask) | (change.bits & mask));
}

NameRefusal CheckNewName(const std::string& name)
{
    if (name.empty()) return NameRefusal::empty;
    // The size is in bytes, not characters, so a name with multi-byte characters reaches the limit
    // sooner.
    if (name.size() >= kCodedNameSize) return NameRefusal::tooLong;
    // The length 4 is needed: without it the string would end at the NUL, and a NUL in the name
    // would go unnoticed.
    if (name.find_first_of(std::string("/\r\n\0", 4)) != std::string::npos) return NameRefusal::badCharacter;
    return NameRefusal::none;
}
