/*
 * Pairs a remote location with its session options, and carries that pair through streams, packed
 * address records and listing entries. The RemoteItemSpec conversions do the location's share of
 * each translation, and the code here adds the retry count where the target form has room for it.
 * In a stream the location comes first and the options second, and the reading constructor depends
 * on that order.
 */
#include "model/item_access_spec.h"

#include "core/assertion.h"
#include "model/listing_entry_conversions.h"

#include <boost/make_shared.hpp>

void SessionOptions::Read(SizedTextReader& reader)
{
    ReadLengthPrefixedUInt32(reader, mRetryCount);
}

void SessionOptions::Write(SizedTextWriter& writer) const
{
    WriteLengthPrefixedUInt32(writer, mRetryCount);
}

SessionOptions SessionOptionsFromInteger(uint32_t value)
{
    SessionOptions options;
    options.SetRetryCount(value);
    return options;
}

ItemAccessSpec::ItemAccessSpec(RemoteItemSpecConstPtr location, const SessionOptions& options)
    : mLocation(std::move(location)), mOptions(options)
{
    // The member is tested because the parameter has already been moved from. Write and operator==
    // dereference the location without a check of their own and rely on this one.
    if (!mLocation) AssertionFailed("mLocation", __func__, __FILE__, __LINE__);
}

ItemAccessSpec::ItemAccessSpec(SizedTextReader& reader) : mLocation(boost::make_shared<const RemoteItemSpec>(reader))
{
    mOptions.Read(reader);
}

void ItemAccessSpec::Write(SizedTextWriter& writer) const
{
    RemoteItemSpec::Write(writer, *mLocation);
    mOptions.Write(writer);
}

bool ItemAccessSpec::operator==(const ItemAccessSpec& other) const
{
    // The locations are compared by content, so two specs holding separate but equal location
    // objects are equal.
    return *mLocation == *other.mLocation && mOptions == other.mOptions;
}

Utilities::required_ptr<ItemAccessSpec> ItemAccessSpecFromCodedURL(const CodedURL& record)
{
    // The cast drops the upper half of the connection options: 0x100000003 gives a retry count of
    // 3.
    return boost::make_shared<ItemAccessSpec>(RemoteItemSpecFromCodedURL(record),
                                              SessionOptionsFromInteger(uint32_t(record.connectionOptions)));
}

CodedURL CodedURLFromItemAccessSpec(ItemAccessSpecConstPtr spec, bool includePassword)
{
    if (!spec) AssertionFailed("inSpec", __func__, __FILE__, __LINE__);
    CodedURL record = CodedURLFromRemoteItemSpec(spec->GetRemoteItemSpec(), includePassword);
    // This assigns the whole 64-bit field, replacing whatever the location's conversion left
    // there.
    spec->GetSessionOptions().ToInteger(record.connectionOptions);
    return record;
}

ItemAccessSpecPtr ItemAccessSpecForCodedFFname(ItemAccessSpecConstPtr folder, const CodedFFname& entry)
{
    if (!folder) AssertionFailed("inFolderSpec", __func__, __FILE__, __LINE__);
    return boost::make_shared<ItemAccessSpec>(RemoteItemSpecForCodedFFname(folder->GetRemoteItemSpec(), entry),
                                              folder->GetSessionOptions());
}

CodedFFname CodedFFnameFromItemAccessSpec(ItemAccessSpecConstPtr spec, bool nameIsAddress)
{
    if (!spec) AssertionFailed("inSpec", __func__, __FILE__, __LINE__);
    return CodedFFnameFromRemoteItemSpec(spec->GetRemoteItemSpec(), nameIsAddress);
}
