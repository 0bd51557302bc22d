// The current transfer window, set exactly while a poll step runs, for code
// inside a step that is given no window record; and the default shortcut,
// stored by id in the preference "DefaultShortcut".
#pragma once

#include "engine/services/shortcuts_window_services.h"

struct TransferWindow;

// Setting a window while another is current is a failed assertion, logged;
// the pointer is set anyway. Setting none is always allowed.
void SetCurrentTransferWindow(TransferWindow* current);
// Outside a step the failed assertion is logged and none is returned.
TransferWindow* GetCurrentTransferWindow();

// The shortcut whose id equals the preference, else the first whose name
// does (older settings stored names); empty when none matches.
ShortcutPtr GetDefaultShortcut();
// Stores the shortcut's id, or an empty text for none.
void SetDefaultShortcut(const ShortcutPtr& shortcut);
