/*
 * Converts loosely typed platform values to boolean and string holders and prints strings; an
 * empty input gives an empty result.
 */
#include "core/cf_holders.h"

#include <string_view>

namespace Utilities {

platform::BooleanRef CFBooleanFromCFType(const CFTypeRef& value)
{
    if (!value) return {};
    if (auto boolean = platform::As<platform::Boolean>(value)) return boolean;
    if (auto number = platform::As<platform::Number>(value)) return platform::Boolean::From(number->toInt32() != 0);
    return {};
}

CFStringRef cfStringRefFromNSString(const platform::String* string)
{
    return CFStringRef(string);
}

}  // namespace Utilities

namespace platform {

std::ostream& operator<<(std::ostream& stream, const StringRef& string)
{
    // Writing an empty view avoids dereferencing an empty holder and still applies the stream's
    // width.
    if (!string) return stream << std::string_view();
    return stream << std::string_view(string->utf8());
}

}  // namespace platform
