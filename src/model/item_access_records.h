// The property-list bodies of an access description, its session options and
// the facts of its item, as the stored shortcut forms hold them:
//   access  {"Options": options, "Location": {"URL": text}, "Info": info}
//   options {"Retries": number}, read with the earlier versions' optional
//           "Authentication" and "Protection"
//   info    {"Size", "Modification time": numbers; "Folder", "Alias",
//           "File": booleans}, every entry left out when unset.
// Values that may be missing are written bare and left out when unset; the
// reader also takes the archive's own optional form (an array of the flag
// and the value), which archives of other writers hold.
//
// Use: RecordOfItemAccessSpec, then archive << make_nvp(key, record);
//      archive >> make_nvp(key, record), then ItemAccessSpecFromRecord.
#pragma once

#include "model/item_access_spec.h"
#include "model/plist_iarchive.h"
#include "model/plist_oarchive.h"
#include "model/remote_item_info.h"
#include "model/required_ptr.h"

#include <boost/assert.hpp>
#include <boost/logic/tribool.hpp>
#include <boost/optional.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace ItemAccessRecords {

using boost::serialization::make_nvp;
using Utilities::serialization::plist_iarchive;

// An entry that may be missing: absent when the dictionary lacks it, else its
// bare value or the archive's optional form ([false] or [true, value]).
// Anything else fails the load.
template <class T>
std::optional<T> LoadOptional(plist_iarchive& archive, const char* name)
{
    if (!archive.HasEntry(name)) return std::nullopt;
    if (archive.EntryIsArray(name)) {
        boost::optional<T> value;
        archive >> make_nvp(name, value);
        return value ? std::optional<T>(*value) : std::nullopt;
    }
    T value{};
    archive >> make_nvp(name, value);
    return value;
}

// The session options; when read, also the security options that lists of
// earlier versions kept here (Deprecated::SessionOptions_v1).
struct SessionOptionsRecord {
    uint32_t retries = 0;
    std::optional<uint32_t> authentication;
    std::optional<uint32_t> protection;

    // The count is a 32-bit integer that is never negative: a larger count
    // is stored as the largest one, so that the list still reads back, and
    // a negative one fails the load like any other number out of range.
    template <class Archive>
    void save(Archive& archive, unsigned) const
    {
        const int stored = int(std::min<uint32_t>(retries, uint32_t(std::numeric_limits<int32_t>::max())));
        archive << make_nvp("Retries", stored);
    }
    void load(plist_iarchive& archive, unsigned)
    {
        authentication = LoadOptional<uint32_t>(archive, "Authentication");
        protection = LoadOptional<uint32_t>(archive, "Protection");
        int stored = 0;
        archive >> make_nvp("Retries", stored);
        BOOST_ASSERT_MSG(stored >= 0, "a retry count is never negative");
        retries = uint32_t(stored);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// The location: its address without the password.
struct LocationRecord {
    std::string url;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("URL", url);
    }
};

// What is known of the item; owner, group and permissions are not stored.
struct RemoteItemInfoRecord {
    std::optional<uint64_t> size;
    std::optional<uint64_t> modificationTime;
    boost::logic::tribool folder = boost::logic::indeterminate;
    boost::logic::tribool alias = boost::logic::indeterminate;
    boost::logic::tribool file = boost::logic::indeterminate;

    template <class Archive>
    void save(Archive& archive, unsigned) const
    {
        if (size) {
            const unsigned long long value = *size;
            archive << make_nvp("Size", value);
        }
        if (modificationTime) {
            const unsigned long long value = *modificationTime;
            archive << make_nvp("Modification time", value);
        }
        archive << make_nvp("Folder", folder);
        archive << make_nvp("Alias", alias);
        archive << make_nvp("File", file);
    }
    void load(plist_iarchive& archive, unsigned)
    {
        size = LoadOptional<unsigned long long>(archive, "Size");
        modificationTime = LoadOptional<unsigned long long>(archive, "Modification time");
        archive >> make_nvp("Folder", folder);
        archive >> make_nvp("Alias", alias);
        archive >> make_nvp("File", file);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// An access description: how and where to connect.
struct ItemAccessRecord {
    SessionOptionsRecord options;
    LocationRecord location;
    RemoteItemInfoRecord info;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Options", options);
        archive & make_nvp("Location", location);
        archive & make_nvp("Info", info);
    }
};

RemoteItemInfoRecord RecordOfRemoteItemInfo(const RemoteItemInfo& info);
// Sets the recorded facts on the info; the kinds exactly as recorded.
void ApplyRemoteItemInfoRecord(const RemoteItemInfoRecord& record, RemoteItemInfo& info);

// The record of the access description: the address in UTF-8 without its
// password, the retry count and the location's facts.
ItemAccessRecord RecordOfItemAccessSpec(const ItemAccessSpec& spec);

// The access description of a record: the address parsed as UTF-8 (a
// URLParseError when it does not parse), given the earlier versions'
// security options when both are recorded and the address is not SFTP, with
// the recorded facts and retry count.
Utilities::required_ptr<ItemAccessSpec> ItemAccessSpecFromRecord(const ItemAccessRecord& record);

}  // namespace ItemAccessRecords
