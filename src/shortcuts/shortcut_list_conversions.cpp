/*
 * Converts between shortcuts and their property-list records, leaving the address part to
 * ItemAccessRecords.
 */
#include "shortcuts/shortcut_list_conversions.h"

#include "model/item_access_records.h"
#include "model/shortcut_services.h"

#include <boost/make_shared.hpp>

ShortcutListRecords::Shortcut ShortcutRecord(const Shortcut& shortcut)
{
    ShortcutListRecords::Shortcut record;
    record.name = shortcut.GetName();
    record.id = shortcut.GetID();
    record.remoteItem = ItemAccessRecords::RecordOfItemAccessSpec(*shortcut.GetConstItemAccessSpec());
    return record;
}

Utilities::required_ptr<Shortcut> ShortcutFromRecord(const ShortcutListRecords::Shortcut& record)
{
    const Utilities::required_ptr<ItemAccessSpec> spec = ItemAccessRecords::ItemAccessSpecFromRecord(record.remoteItem);
    // Loading a record without "ID" leaves the text empty, so missing and empty identifiers both
    // get a new one; a stored "A1" stays "A1".
    std::string id = record.id.empty() ? NewShortcutID() : record.id;
    return boost::make_shared<Shortcut>(record.name, spec, std::move(id));
}
