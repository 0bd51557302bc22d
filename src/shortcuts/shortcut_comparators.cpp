/*
 * Orders shortcuts by one sort key at a time, breaking ties between equal values by identifier.
 * The file-local comparators fetch a text, number or rank from each shortcut and hand it to
 * CollatedLess, OptionalLess or a plain comparison. The two lookup functions return a comparator
 * or a text getter for a key, while the public ShortcutLessBy functions wrap the same comparators
 * for shared pointers. Text getters and comparators must use the same text, or sorting by
 * precomputed keys would disagree with comparing pairs.
 */
#include "shortcuts/shortcut_comparators.h"

#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "system/text_utilities.h"

#include <boost/assert.hpp>

#include <optional>
#include <string>

namespace {

// The reference outlives the local pointer, so it may be used only while the shortcut's access
// spec still holds that location.
const RemoteItemSpec& LocationOf(const Shortcut& shortcut)
{
    const RemoteItemSpecConstPtr location = shortcut.GetConstItemAccessSpec()->GetRemoteItemSpec();
    BOOST_ASSERT(location);
    return *location;
}

bool LessByIDOf(const Shortcut& first, const Shortcut& second)
{
    // Digits get no special treatment here: identifier "10" comes before "9", whereas the
    // collation of names puts 9 first.
    const std::string& a = first.GetID();
    const std::string& b = second.GetID();
    // std::string compares as unsigned bytes, a proper prefix first.
    return a.compare(b) < 0;
}

// Texts that differ only in case, such as "Files" and "files", collate as equal, and the
// identifiers then decide. This keeps the order of such shortcuts the same from one sort to the
// next.
bool CollatedLess(const std::string& a, const std::string& b, const Shortcut& first, const Shortcut& second)
{
    const int order = compareFileNames(a.c_str(), b.c_str(), false);
    if (order != 0) return order < 0;
    return LessByIDOf(first, second);
}

// A missing value comes before every present one, including 0. When both are missing the answer is
// false in either direction, as a strict order requires, and the identifiers are not consulted.
bool OptionalLess(std::optional<uint64_t> a, std::optional<uint64_t> b, const Shortcut& first,
                  const Shortcut& second)
{
    if (!a) return bool(b);
    if (!b) return false;
    if (*a != *b) return *a < *b;
    return LessByIDOf(first, second);
}

std::string NameText(const Shortcut& shortcut)
{
    return shortcut.GetName();
}

std::string UserText(const Shortcut& shortcut)
{
    return LocationOf(shortcut).GetUser();
}

std::string PathText(const Shortcut& shortcut)
{
    return LocationOf(shortcut).GetPath();
}

std::string HostText(const Shortcut& shortcut)
{
    // Goes through the displayed host text, so two shortcuts to one host with different ports are
    // ordered by port instead of comparing equal.
    return ShortcutHostText(LocationOf(shortcut));
}

bool LessByName(const Shortcut& first, const Shortcut& second)
{
    return CollatedLess(first.GetName(), second.GetName(), first, second);
}

bool LessByUser(const Shortcut& first, const Shortcut& second)
{
    return CollatedLess(UserText(first), UserText(second), first, second);
}

bool LessByPath(const Shortcut& first, const Shortcut& second)
{
    return CollatedLess(PathText(first), PathText(second), first, second);
}

bool LessByHost(const Shortcut& first, const Shortcut& second)
{
    return CollatedLess(HostText(first), HostText(second), first, second);
}

bool LessBySize(const Shortcut& first, const Shortcut& second)
{
    return OptionalLess(LocationOf(first).GetInfo()->GetSize(), LocationOf(second).GetInfo()->GetSize(), first,
                        second);
}

bool LessByModificationDate(const Shortcut& first, const Shortcut& second)
{
    return OptionalLess(LocationOf(first).GetInfo()->GetModificationTime(),
                        LocationOf(second).GetInfo()->GetModificationTime(), first, second);
}

// Different protocol and option combinations can share a rank; the identifiers then separate them.
bool LessBySecurity(const Shortcut& first, const Shortcut& second)
{
    const uint32_t a = ShortcutSecurityRank(*first.GetConstItemAccessSpec());
    const uint32_t b = ShortcutSecurityRank(*second.GetConstItemAccessSpec());
    if (a != b) return a < b;
    return LessByIDOf(first, second);
}

// Lets the pointer-taking functions below share the reference comparators; a null pointer is a
// failed assertion.
const Shortcut& Checked(const ShortcutConstPtr& shortcut)
{
    BOOST_ASSERT(shortcut);
    return *shortcut;
}

}  // namespace

std::string ShortcutHostText(const RemoteItemSpec& location)
{
    const IProtocol* protocol = location.GetProtocol();
    BOOST_ASSERT(protocol);
    // With a default port of 21, port 21 gives "host" and port 2121 gives "host:2121".
    if (location.GetPort() == protocol->DefaultPort()) return location.GetHost();
    return location.GetHost() + ":" + std::to_string(location.GetPort());
}

uint32_t ShortcutSecurityRank(const ItemAccessSpec& spec)
{
    const RemoteItemSpecConstPtr location = spec.GetRemoteItemSpec();
    BOOST_ASSERT(location);
    const SecurityOptionsPtr options = location->GetSecurityOptions();
    BOOST_ASSERT(options);
    const IProtocol* protocol = location->GetProtocol();
    BOOST_ASSERT(protocol);
    const uint32_t protection = options->GetProtectionType();
    // The protocol decides which base is added, and for SFTP the authentication type is ignored.
    // Protection 4 over SFTP gives 4 + 25 = 29; protection 3 with authentication type 4 on another
    // protocol gives 3 + 5 * 4 = 23. Authentication outweighs protection as long as protection
    // values stay below 5.
    if (*protocol == IProtocol::SFTP) return protection + 25;
    return protection + 5 * uint32_t(options->GetAuthType());
}

ShortcutComparator ShortcutComparatorForKey(ShortcutCollectionPreferences::ESortKey key)
{
    using P = ShortcutCollectionPreferences;
    // There is no default case, so a value outside the enumerators also falls through to the null
    // result, which callers must test before calling.
    switch (key) {
    case P::sortKey_Name: return LessByName;
    case P::sortKey_Size: return LessBySize;
    case P::sortKey_ModificationDate: return LessByModificationDate;
    case P::sortKey_Host: return LessByHost;
    case P::sortKey_Security: return LessBySecurity;
    case P::sortKey_User: return LessByUser;
    case P::sortKey_Path: return LessByPath;
    case P::sortKey_None: break;
    }
    return nullptr;
}

ShortcutSortText ShortcutSortTextForKey(ShortcutCollectionPreferences::ESortKey key)
{
    using P = ShortcutCollectionPreferences;
    switch (key) {
    case P::sortKey_Name: return NameText;
    case P::sortKey_Host: return HostText;
    case P::sortKey_User: return UserText;
    case P::sortKey_Path: return PathText;
    // Size, date and security have comparators but no text, so a null here does not mean that the
    // key cannot be sorted by.
    default: return nullptr;
    }
}

bool ShortcutLessByName(const ShortcutConstPtr& first, const ShortcutConstPtr& second)
{
    return LessByName(Checked(first), Checked(second));
}

bool ShortcutLessBySize(const ShortcutConstPtr& first, const ShortcutConstPtr& second)
{
    return LessBySize(Checked(first), Checked(second));
}

bool ShortcutLessByModificationDate(const ShortcutConstPtr& first, const ShortcutConstPtr& second)
{
    return LessByModificationDate(Checked(first), Checked(second));
}

bool ShortcutLessByHost(const ShortcutConstPtr& first, const ShortcutConstPtr& second)
{
    return LessByHost(Checked(first), Checked(second));
}

bool ShortcutLessBySecurity(const ShortcutConstPtr& first, const ShortcutConstPtr& second)
{
    return LessBySecurity(Checked(first), Checked(second));
}

bool ShortcutLessByUser(const ShortcutConstPtr& first, const ShortcutConstPtr& second)
{
    return LessByUser(Checked(first), Checked(second));
}

bool ShortcutLessByPath(const ShortcutConstPtr& first, const ShortcutConstPtr& second)
{
    return LessByPath(Checked(first), Checked(second));
}
