/*
 * Writes a held string to a stream and reads one back, replacing the caller's holder only once the
 * new string exists.
 */
#include "core/mcf_object.h"

#include <iterator>

namespace Utilities {

std::ostream& operator<<(std::ostream& stream, const MCFObject<platform::String>& string)
{
    return stream << string.ref();
}

std::istream& operator>>(std::istream& stream, MCFObject<platform::String>& string)
{
    // Unformatted iterators keep spaces and line breaks.
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    CFStringRef made = platform::String::Create(text);
    ThrowIfNil(made.get());
    string = MCFObject<platform::String>(made);
    return stream;
}

}  // namespace Utilities
