// Opening a saved location's record: one command to the dispatcher that
// shows the folder, or opens the folder holding the item and opens or
// downloads the item there.
#pragma once

#include "model/coded_ffname_list.h"
#include "model/coded_url.h"
#include "model/item_access_spec.h"

#include <cstdint>
#include <string>

// What the record's command is made of, before it is run.
struct CodedURLCommand {
    int32_t command = 0;
    ItemAccessSpecConstPtr item;  // the folder the command runs in
    CodedFFnameList names;        // one entry
    uint64_t flags = 0;
};

// The listing entry of the record's item under `name`: the record's kind,
// date, size and security bytes. Throws -50 for ".", "..", a name holding
// "/" or NUL (a local copy would land outside its folder), and for a name
// too long for an entry (a cut name names another item).
CodedFFname CodedEntryOfRecord(const CodedURL& record, const std::string& name);

// Throws when the address does not parse (-50), when the item's name is
// ".", "..", holds "/" or NUL, or does not fit a listing entry.
CodedURLCommand CodedURLCommandFor(const CodedURL& record);

// 0, or the status that stopped it, whole (never cut to 16 bits, so a
// failure never reads as success); logs what failed, never throws.
int32_t open_coded_url(const CodedURL& record, bool newWindow);
