// Writing single shortcuts out of a shortcut list window.
#pragma once

class ShortcutListWindowController;

namespace ShortcutListSaving {

// The droplet save sheet for the first selected shortcut in row order: its
// address without the password, its name as the proposed file name, the
// upload format of "DefaultBinaryUploadFormat". Nothing selected: nothing.
void saveShortcut(ShortcutListWindowController& window);

}  // namespace ShortcutListSaving
