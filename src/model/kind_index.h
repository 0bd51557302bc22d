// The kind text of a listing entry's name as an index into the listing's
// table of kind texts (KindTextTable), so that thousands of rows share a few
// strings.
#pragma once

#include <cstdint>

// The type of the name among folder types (public.directory) when folder is
// set, else among data types (public.data); its kind text's 1-based index in
// KindTextTable() goes into index. A version suffix (";3") is not part of
// the name looked up. Errors are logged and leave index as it was; the
// answer is always true.
bool KindIndexForFileName(const char* name, uint64_t& index, bool folder);
