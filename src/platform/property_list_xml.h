// The XML form of a property list, written by our own code: libplist writes
// reals with 17 digits (0.1 as 0.10000000000000001), loses the sign of
// -0.0, writes integers above the signed 64-bit range as negative ones and
// years before 1000 with fewer than four digits. Here every real is written
// in its shortest form that reads back as the same double, integers as
// their signed or unsigned value, and dates with four-digit years, as
// Python's plistlib writes them.
#pragma once

#include "platform/value.h"

#include <string>

namespace platform {

// Whether the XML form holds the value as it is: a date outside the years 1
// to 9999, NaN above all, has no XML form.
bool XmlCanHold(const Object& value);

// The whole document, header and DOCTYPE included. The value is one that
// IsPropertyListValue and XmlCanHold accept.
std::string XmlPropertyList(const Object& value);

}  // namespace platform
