// Moving local items to the freedesktop Trash, where the desktop's file
// manager shows them and can put them back.
#pragma once

#include <string>

namespace Utilities {

// The item at the path (a link itself, not its target) goes to the Trash;
// raises OSError (-43 for a missing item) when it cannot.
void MoveItemToTrash(const std::string& path);

// The same without raising: whether the item went.
bool TryMoveItemToTrash(const std::string& path);

}  // namespace Utilities
