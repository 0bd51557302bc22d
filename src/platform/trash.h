// Moving a local item to the freedesktop Trash (the home Trash under
// $XDG_DATA_HOME/Trash for items on the home's file system, the Trash folder
// at the top of other volumes), where the desktop's file manager lists it
// and can put it back.
#pragma once

#include <string>
#include <system_error>

namespace platform {

// The item at the path (a link itself, not its target) goes to the Trash.
// An errno-valued error when it cannot: ENOENT for a missing item, ENOTSUP
// when its volume has no Trash, EACCES when it may not be moved.
std::error_code MoveToTrash(const std::string& path);

}  // namespace platform
