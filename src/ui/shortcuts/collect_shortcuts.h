// The clipboard object of some rows of a shortcut list window: what Copy
// and a drag of shortcuts put on the clipboard.
#pragma once

#include "ui/shortcuts/bookmark_window.h"
#include "ui/shortcuts/shortcut_wrapper.h"

#include <memory>

class ShortcutListWindowController;

// The rows' shortcuts in ascending row order (rows without a shortcut are
// skipped), each wrapper sharing the window's shortcut object.
std::unique_ptr<ShortcutArrayWrapper> collectShortcutsFromSelection(const ShortcutListWindowController& window,
                                                                    const ShortcutRows& rows, bool preferWebURLs);
