/*
 * Picks the ICU locale name for formatting from environment variables, read afresh on each call.
 */
#include "system/number_text_locale.h"

#include <cstdlib>
#include <string_view>

namespace Utilities {

std::string FormattingLocaleName(const char* categoryVariable)
{
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0') continue;
        std::string_view name(value);
        name = name.substr(0, name.find_first_of(".@"));
        // An explicit C or POSIX ends the search; unlike an empty variable, it doesn't pass to the
        // next.
        if (name.empty() || name == "C" || name == "POSIX") break;
        return std::string(name);
    }
    return "en_US_POSIX";
}

}  // namespace Utilities
