// Commands on shortcuts selected in a shortcut list window: each
// shortcut's location gives the folder the command runs in and the item it
// names there.
#pragma once

#include "shortcuts/shortcut.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

struct ShortcutListWindow;
namespace Utilities {
class ApplicationRef;
}

// Without `ask` one command per shortcut, each in its own folder; with it
// the names go together to the asking step. Reports its own failures.
void selection_shortcuts_command(int32_t command, ShortcutListWindow* shortcuts, const std::set<int>& rows,
                                 uint64_t flags, bool ask,
                                 std::shared_ptr<const Utilities::ApplicationRef> application);

// One command per shortcut, each in its own folder, on the shortcuts
// themselves, whether or not a list still holds them. Reports its own
// failures.
void shortcuts_command(int32_t command, const std::vector<ShortcutPtr>& shortcuts, uint64_t flags,
                       std::shared_ptr<const Utilities::ApplicationRef> application);
