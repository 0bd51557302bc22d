// Between shortcuts and the records of the property-list shortcut forms.
#pragma once

#include "shortcuts/shortcut.h"
#include "shortcuts/shortcut_list_records.h"

// The record of a shortcut: its address without the password.
ShortcutListRecords::Shortcut ShortcutRecord(const Shortcut& shortcut);

// The shortcut of a record: the address parsed as UTF-8 (URLParseError when
// it does not parse), the security options of an earlier version's
// "Options" when both are there and the address is not SFTP, the item
// information, and the stored identifier or a new one when there is none.
Utilities::required_ptr<Shortcut> ShortcutFromRecord(const ShortcutListRecords::Shortcut& record);
