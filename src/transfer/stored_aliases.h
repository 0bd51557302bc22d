// The aliases inside a saved download state and a resume record: a
// little-endian 32-bit length (0 for no valid file) and the alias record.
#pragma once

#include "system/file_ref.h"

#include <cstdint>
#include <optional>
#include <string>

using OSErr = int16_t;

// Appends the alias of the item, or the length 0 when it is not a valid reference.
OSErr AppendAliasRecord(std::string& out, const std::optional<Utilities::FileRef>& item);
// Resolves an alias record into item; an empty record gives no item and 0;
// -43 when the item is gone.
OSErr ResolveAliasRecord(const std::string& record, std::optional<Utilities::FileRef>& item);
