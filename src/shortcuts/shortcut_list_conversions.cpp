#include "shortcuts/shortcut_list_conversions.h"

#include "core/text_encoding.h"
#include "model/protocol.h"
#include "model/remote_item_info.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "model/shortcut_services.h"

#include <boost/make_shared.hpp>

namespace {

ShortcutListRecords::Info InfoRecord(const RemoteItemInfo& info)
{
    ShortcutListRecords::Info record;
    if (const auto size = info.GetSize()) record.size = *size;
    if (const auto time = info.GetModificationTime()) record.modificationTime = *time;
    record.folder = info.IsFolder();
    record.alias = info.IsAlias();
    record.file = info.IsFile();
    return record;
}

// The kind setters keep at most one kind true: the true one goes first so
// that an explicit false of another is not lost.
void ApplyInfo(const ShortcutListRecords::Info& record, RemoteItemInfo& info)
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

}  // namespace

ShortcutListRecords::Shortcut ShortcutRecord(const Shortcut& shortcut)
{
    const auto spec = shortcut.GetConstItemAccessSpec();
    const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
    ShortcutListRecords::Shortcut record;
    record.name = shortcut.GetName();
    record.id = shortcut.GetID();
    record.remoteItem.options.retries = spec->GetSessionOptions().GetRetryCount();
    record.remoteItem.location.url = location->GetURLString(Utilities::encodingUTF8, false, false);
    record.remoteItem.info = InfoRecord(*location->GetInfo());
    return record;
}

Utilities::required_ptr<Shortcut> ShortcutFromRecord(const ShortcutListRecords::Shortcut& record)
{
    const ShortcutListRecords::RemoteItem& item = record.remoteItem;
    auto location = boost::make_shared<RemoteItemSpec>(item.location.url,
                                                       Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                       SecurityOptionsOptionalPtr(), std::vector<const IProtocol*>());
    if (item.options.authentication && item.options.protection && !(*location->GetProtocol() == IProtocol::SFTP)) {
        location->SetSecurityOptions(boost::make_shared<SecurityOptions>(
            SecurityOptions::AuthenticationType(*item.options.authentication),
            SecurityOptions::ProtectionType(*item.options.protection)));
    }
    ApplyInfo(item.info, *location->GetInfoPtr());
    SessionOptions options;
    options.SetRetryCount(item.options.retries);
    auto spec = boost::make_shared<ItemAccessSpec>(location, options);
    std::string id = record.id.empty() ? NewShortcutID() : record.id;
    return boost::make_shared<Shortcut>(record.name, spec, std::move(id));
}
