// Connecting through a saved shortcut from the menus: opening it, or
// showing its connection in a new connection window's connect sheet to be
// changed before connecting.
#pragma once

#include "shortcuts/shortcut.h"

// A new numbered connection window whose connect sheet starts from the
// shortcut's connection. The window's failures are reported there; true.
bool edit_shortcut_connection(const ShortcutPtr& shortcut);
