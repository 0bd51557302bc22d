// The user's locale for numbers and dates, the way the C library chooses it:
// LC_ALL, then the category's own variable (LC_NUMERIC, LC_TIME), then LANG,
// as an ICU locale name ("de_DE.UTF-8" gives "de_DE"). The C and POSIX
// locales, and no setting at all, give "en_US_POSIX".
#pragma once

#include <string>

namespace Utilities {

std::string FormattingLocaleName(const char* categoryVariable);

}  // namespace Utilities
