// Extended attributes of a local item, never following a symbolic link: an
// attribute belongs to the item it is asked of. Results are errno values
// (0 for success), so that callers can tell an absent attribute (ENODATA)
// and a file system that keeps no user attributes (IsAttributeUnsupported)
// from real failures.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// 0 and the attribute's bytes, or an errno value with value left empty.
int ReadExtendedAttribute(const std::string& path, const char* name, std::string& value);
// 0 and the size of the attribute's value, without reading it; or an errno
// value with size left as it was.
int ExtendedAttributeSize(const std::string& path, const char* name, size_t& size);
// 0, or an errno value (E2BIG or ENOSPC when the value does not fit).
int WriteExtendedAttribute(const std::string& path, const char* name, std::string_view value);
// 0, or an errno value (ENODATA when there was none).
int RemoveExtendedAttribute(const std::string& path, const char* name);

// The file system keeps no user attributes: its items simply have none.
// (Linux refuses user attributes on symbolic links with EPERM; callers that
// may hold a link test for that themselves.)
bool IsAttributeUnsupported(int error);

}  // namespace platform
