// What the Get Info window works out from its items before it shows or
// sends anything: the permissions and owners several items share, the new
// bits each item gets from a change, and whether a typed name may be sent.
#pragma once

#include "model/item_access_spec.h"
#include "ui/info/permissions_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The permissions, owner and group of several items: a bit stays known
// while every item so far agrees on it; an item without permissions makes
// every bit unknown and ends the walk there (later owners are not looked
// at). special holds, per item, the set-id and sticky bits its listing
// showed (07000; missing ones are clear), combined as the nine are. The
// owner is the first known one; sameOwner is cleared by another owner, or
// by an unknown owner beside a known one (groups alike).
struct CombinedOwnership {
    PermissionsPair permissions;
    std::optional<std::string> owner;
    bool sameOwner = true;
    std::optional<std::string> group;
    bool sameGroup = true;
};
CombinedOwnership CombineOwnership(const std::vector<ItemAccessSpecPtr>& items,
                                   const std::vector<uint16_t>& special = {});

// The owner field's text: the owner, "multiple owners" or "unknown".
std::string OwnerText(const std::optional<std::string>& owner, bool same, bool group);

// The bits sent for one item: its own value of every bit the change leaves
// unknown, the change's value of every known bit; its own set-id and sticky
// bits (special, 07000, as its listing showed them) count as its own value.
// An item whose permissions are unknown gets a change only when the change
// sets every one of the nine bits; otherwise nothing (the item is left out).
std::optional<uint16_t> NewPermissionBits(std::optional<uint16_t> current, uint16_t special, PermissionsPair change);

enum class NameRefusal { none, empty, tooLong, badCharacter };
// A new name goes into one 512-byte listing field and must name one item in
// the same folder: at most 511 bytes, and no "/", NUL, CR or LF.
NameRefusal CheckNewName(const std::string& name);
