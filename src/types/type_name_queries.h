// What the name-based parts of the engine and the listing code ask of a
// file's type, by name alone: how it transfers, its kind text, and the
// application that opens it after a download.
#pragma once

#include "system/application_ref.h"

#include <cstdint>
#include <optional>
#include <string>

// The binary flag (the type's transfer mode is "Binary") and the BinHex
// flag (the type conforms to com.apple.binhex-archive) of a name given as a
// length-prefixed string. Errors are logged and give false; a flag set
// before the error keeps its new value, the other the caller's.
bool TypeInfoForPascalName(const unsigned char* name, bool& binary, bool& binHex);

// The kind text of a listing entry's name as its 1-based index in
// KindTextTable() (core/interned_string_table.h), looked up among folder
// types (public.directory) when folder is set, else among data types. A
// version suffix (";3") is not part of the name looked up. Errors are
// logged and leave index as it was; the answer is always true.
bool KindIndexForFileName(const char* name, uint64_t& index, bool folder);

// The application that is to open a downloaded file of the name: its
// type's application when the type's transfer action is save and open,
// else none. Errors reach the caller.
std::optional<Utilities::ApplicationRef> OpenApplicationForFileName(const std::string& name);
