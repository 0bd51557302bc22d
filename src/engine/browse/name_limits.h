// What a typed name or path must be before a command takes it: free of
// zero bytes (a C text would end there and name another item) and short
// enough for a listing entry whole, never cut. Each check reports its
// failure in an alert and answers false.
#pragma once

#include "model/remote_item_spec.h"

#include <string>

bool report_unsendable_text(const std::string& text);
bool report_name_too_long(const std::string& name);

// The text as a file-transfer address (UTF-8), or none when it is not one.
RemoteItemSpecPtr parse_address(const std::string& text);
