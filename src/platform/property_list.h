// Property lists: values to and from XML and binary property-list bytes.
//
// Integers are written as property-list integers whatever their width and
// read back as SInt64 numbers (one above the SInt64 range keeps its unsigned
// value); reals are written as reals and read back as Float64. What is read
// is written back as it was: reals in their shortest exact form, -0.0 with
// its sign, dates with four-digit years.
// Keyed-archive references read as Uid values from either form (a binary
// UID, or an XML dictionary whose only key is "CF$UID" holding an index) and
// are written back in the same form.
// Reading checks its input throughout: malformed, deeply nested (over
// kMaxPropertyListNesting levels) or self-multiplying input is an error
// result, never a crash.
#pragma once

#include "platform/value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

enum class PropertyListFormat { Xml, Binary };

inline constexpr size_t kMaxPropertyListNesting = 512;

struct PropertyListResult {
    ValueRef value;        // empty on failure
    std::string error;     // why reading failed, for logs
    // The system's error for a file that could not be read (ENOENT for a
    // missing one); std::errc::illegal_byte_sequence for bytes that are not
    // a property list.
    std::error_code code;
    explicit operator bool() const { return bool(value); }
};

// Reads either format (the format is recognised from the bytes).
PropertyListResult ReadPropertyList(const std::vector<uint8_t>& bytes);
PropertyListResult ReadPropertyList(std::string_view bytes);
// A missing or unreadable file gives an empty value with the reason.
PropertyListResult ReadPropertyListFile(const std::filesystem::path& path);

// Whether WritePropertyList can write the value: no URL or UUID inside, text
// without NUL characters, nesting within kMaxPropertyListNesting.
bool IsPropertyListValue(const Object& value);

// Whether the XML form can hold it too: IsPropertyListValue, and no date
// outside the years 1 to 9999 (a NaN date from a binary file).
bool IsXmlPropertyListValue(const Object& value);

// Fails only for values the format cannot hold (IsPropertyListValue,
// IsXmlPropertyListValue).
std::optional<std::vector<uint8_t>> WritePropertyList(const Object& value, PropertyListFormat format);

// Writes atomically: a temporary file in the same folder, fsync, rename,
// fsync of the folder. On failure the old file is untouched and the
// temporary file removed. A new file gets the usual mode (0666 less the
// umask), a replaced one keeps its mode. std::errc::invalid_argument for a
// value that a property list cannot hold.
std::error_code WritePropertyListFile(const std::filesystem::path& path, const Object& value,
                                      PropertyListFormat format = PropertyListFormat::Xml);

}  // namespace platform
