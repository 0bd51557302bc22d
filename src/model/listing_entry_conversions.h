// Conversions between listing entries and addresses: the address of a listed
// item inside a folder, the facts of an address taken from its entry, and an
// entry made from an address (for code that needs an item in listing form).
#pragma once

#include "model/coded_ffname.h"
#include "model/remote_item_spec.h"

// Seconds from 1 January 1904 (listing dates) to 1 January 1970 (address facts).
inline constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

// Fills the spec's facts from the entry; facts the entry does not carry are
// left as they were.
void ApplyCodedFFnameToSpec(RemoteItemSpec& spec, const CodedFFname& entry);
// The spec of the entry's item inside the folder, with the entry's facts.
RemoteItemSpecPtr RemoteItemSpecForCodedFFname(const RemoteItemSpecConstPtr& folder, const CodedFFname& entry);
// An entry of the spec: its name (or, when nameIsAddress, its whole address
// with the password), security bytes, kind and known facts.
CodedFFname CodedFFnameFromRemoteItemSpec(const RemoteItemSpecConstPtr& spec, bool nameIsAddress);
