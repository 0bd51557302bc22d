// Holders of the platform's reference-counted values: copying a holder
// retains, destroying it releases, so no code counts references by hand.
// The casts test a value's kind and give an empty holder for another kind;
// nothing here raises an error (MCFObject does, for values that must be of
// one kind).
#pragma once

#include "platform/value.h"

#include <ostream>

namespace Utilities {

using CFTypeRef = platform::ValueRef;    // a value of any kind
using CFStringRef = platform::StringRef;
using CFURLRef = platform::UrlRef;

// The value as kind K (platform::Array, Data, Dictionary, Number, String),
// retained, or an empty holder for another kind or an empty input.
template <class K>
boost::intrusive_ptr<const K> DynamicCFCast(const CFTypeRef& value)
{
    return platform::As<K>(value);
}

// A boolean, or a number read as a signed 32-bit integer (non-zero is true);
// an empty holder for every other kind.
platform::BooleanRef CFBooleanFromCFType(const CFTypeRef& value);

// A holder that retains the string object it is given.
CFStringRef cfStringRefFromNSString(const platform::String* string);

}  // namespace Utilities

namespace platform {

// Writes the string's UTF-8 bytes (the stream's width and fill apply), the
// way from a string value to a std::string through boost::lexical_cast.
// Declared here, beside the holders, so that argument-dependent lookup finds
// it ahead of boost's pointer output for intrusive_ptr.
std::ostream& operator<<(std::ostream& stream, const StringRef& string);

}  // namespace platform
