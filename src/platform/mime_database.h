// What the freedesktop MIME database says about a MIME type, for the type
// declarations of uniform_types.cpp: whether it is registered, its parents,
// the extensions its globs name, and how the desktop shows it. Read once per
// run; main thread only.
#pragma once

#include "platform/uniform_types.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::mime {

bool IsRegistered(const std::string& mimeType);
// The direct parents: the database's subclass lines; else text/plain for a
// text/ type and application/octet-stream for every other type that is not
// an inode/ type (the database's own implicit parents).
std::vector<std::string> Parents(const std::string& mimeType);
// The extensions of the type's plain "*.ext" globs, heaviest first.
std::vector<std::string> Extensions(const std::string& mimeType);
// Description and icon names of a registered type.
MimeTypeLook Look(const std::string& mimeType);

}  // namespace platform::mime
