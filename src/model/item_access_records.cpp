#include "model/item_access_records.h"

#include "core/text_encoding.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

#include <vector>

namespace ItemAccessRecords {

RemoteItemInfoRecord RecordOfRemoteItemInfo(const RemoteItemInfo& info)
{
    RemoteItemInfoRecord record;
    if (const auto size = info.GetSize()) record.size = *size;
    if (const auto time = info.GetModificationTime()) record.modificationTime = *time;
    record.folder = info.IsFolder();
    record.alias = info.IsAlias();
    record.file = info.IsFile();
    return record;
}

// The kind setters keep at most one kind true: the true one goes first so
// that an explicit false of another is not lost.
void ApplyRemoteItemInfoRecord(const RemoteItemInfoRecord& record, RemoteItemInfo& info)
{
    if (record.size) info.SetSize(*record.size);
    if (record.modificationTime) info.SetModificationTime(*record.modificationTime);
    info.SetKindUnknown();
    if (record.folder == true) info.SetIsFolder(true);
    if (record.alias == true) info.SetIsAlias(true);
    if (record.file == true) info.SetIsFile(true);
    if (record.folder == false) info.SetIsFolder(false);
    if (record.alias == false) info.SetIsAlias(false);
    if (record.file == false) info.SetIsFile(false);
}

ItemAccessRecord RecordOfItemAccessSpec(const ItemAccessSpec& spec)
{
    const RemoteItemSpecConstPtr location = spec.GetRemoteItemSpec();
    BOOST_ASSERT(location);
    ItemAccessRecord record;
    record.options.retries = spec.GetSessionOptions().GetRetryCount();
    record.location.url = location->GetURLString(Utilities::encodingUTF8, false, false);
    record.info = RecordOfRemoteItemInfo(*location->GetInfo());
    return record;
}

Utilities::required_ptr<ItemAccessSpec> ItemAccessSpecFromRecord(const ItemAccessRecord& record)
{
    auto location = boost::make_shared<RemoteItemSpec>(record.location.url,
                                                       Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                       SecurityOptionsOptionalPtr(), std::vector<const IProtocol*>());
    const SessionOptionsRecord& options = record.options;
    if (options.authentication && options.protection && !(*location->GetProtocol() == IProtocol::SFTP)) {
        location->SetSecurityOptions(
            boost::make_shared<SecurityOptions>(SecurityOptions::AuthenticationType(*options.authentication),
                                                SecurityOptions::ProtectionType(*options.protection)));
    }
    ApplyRemoteItemInfoRecord(record.info, *location->GetInfoPtr());
    SessionOptions sessionOptions;
    sessionOptions.SetRetryCount(options.retries);
    return boost::make_shared<ItemAccessSpec>(location, sessionOptions);
}

}  // namespace ItemAccessRecords
