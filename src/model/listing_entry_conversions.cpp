/*
 * Carries the facts of an item between listing entries and address specs, in both directions. The
 * two forms differ in how they say that a fact is unknown: entries use special values and a
 * validity mark, while specs use optionals. Owner and group names travel as indexes into one
 * shared name table, so an index means something only together with that table.
 */
#include "model/listing_entry_conversions.h"

#include "core/interned_string_table.h"
#include "system/text_utilities.h"

#include <boost/make_shared.hpp>

void ApplyCodedFFnameToSpec(RemoteItemSpec& spec, const CodedFFname& entry)
{
    RemoteItemInfo& info = *spec.GetInfoPtr();
    // An explicitly unknown code clears the kind, whereas a code not listed here leaves the spec's
    // earlier kind in place.
    switch (entry.code) {
    case UNKNOWN_FF_CODE:
        info.SetKindUnknown();
        break;
    case FOLDER_FF_CODE:
        info.SetIsFolder(true);
        break;
    case DOC_FF_CODE:
        info.SetIsFile(true);
        break;
    case ALIAS_FF_CODE:
        info.SetIsAlias(true);
        break;
    default:
        break;
    }
    if (entry.HasValidPermissions()) {
        info.SetPermissions(entry.permissions & 0xFFFF);
    }
    // Facts count seconds since 1970 without a sign: an entry dated before
    // 1970 leaves the date unknown rather than wrapping to a far future.
    if (entry.ldate != 0 && entry.ldate >= kSecondsFrom1904To1970) {
        // A listing date of 2082844860 becomes 60, one minute into 1970. A date of 0 means that
        // the entry has none.
        info.SetModificationTime(uint64_t(entry.ldate - kSecondsFrom1904To1970));
    }
    // A negative size means unknown; 0 is a real size and is stored.
    if (entry.size >= 0) {
        info.SetSize(uint64_t(entry.size));
    }
    InternedStringTable& names = OwnerAndGroupNameTable();
    // An index without a string yields null, and the owner already on the spec is kept. The group
    // below follows the same rule.
    if (const char* owner = names.StringAt(entry.ownerindex)) {
        info.SetOwner(owner);
    }
    if (const char* group = names.StringAt(entry.groupindex)) {
        info.SetGroup(group);
    }
}

RemoteItemSpecPtr RemoteItemSpecForCodedFFname(const RemoteItemSpecConstPtr& folder, const CodedFFname& entry)
{
    auto spec = boost::make_shared<RemoteItemSpec>(folder, std::string(entry.name));
    ApplyCodedFFnameToSpec(*spec, entry);
    return spec;
}

CodedFFname CodedFFnameFromRemoteItemSpec(const RemoteItemSpecConstPtr& spec, bool nameIsAddress)
{
    CodedFFname entry;
    const std::string name =
        nameIsAddress ? spec->GetURLString(Utilities::encodingUTF8, true, false) : spec->GetName();
    // A server's root has no name of its own.
    const char* text = (name.empty() && !spec->GetParent()) ? "/" : name.c_str();
    strlcpyUTF8(entry.name, text, sizeof entry.name);

    LegacyConnectionType authentication;
    SecurityOptionsToLegacy(spec->GetSecurityOptions(), authentication, entry.encrypt);
    entry.authentication = uint8_t(authentication);

    const RemoteItemInfo& info = *spec->GetInfo();
    // The first kind that matches decides, so folder takes precedence over file, and file over
    // alias.
    if (info.IsFolder()) {
        entry.code = FOLDER_FF_CODE;
    } else if (info.IsFile()) {
        entry.code = DOC_FF_CODE;
    } else if (info.IsAlias()) {
        entry.code = ALIAS_FF_CODE;
    } else {
        entry.code = UNKNOWN_FF_CODE;
    }
    if (auto permissions = info.GetPermissions()) {
        // The mark lets a reader tell permissions of 0 from permissions that are not known.
        entry.permissions = kCodedPermissionsValid | *permissions;
    }
    if (auto time = info.GetModificationTime()) {
        // The reverse of the shift made when reading an entry: 60 becomes 2082844860.
        entry.ldate = int64_t(*time) + kSecondsFrom1904To1970;
    }
    if (auto size = info.GetSize()) {
        entry.size = int64_t(*size);
    }
    InternedStringTable& names = OwnerAndGroupNameTable();
    if (auto owner = info.GetOwner()) {
        entry.ownerindex = names.Intern(*owner);
    }
    if (auto group = info.GetGroup()) {
        entry.groupindex = names.Intern(*group);
    }
    return entry;
}
