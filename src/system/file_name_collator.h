// The ICU collator of file names, shared by the comparison of two names
// (text_utilities.h) and their sort keys (file_name_collation.h).
#pragma once

#include <unicode/coll.h>

// Made once for the run and never destroyed; null (and status set) when ICU
// cannot make it.
icu::Collator* FileNameCollator(UErrorCode& status);
