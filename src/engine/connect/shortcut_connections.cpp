#include "engine/connect/shortcut_connections.h"

#include "engine/connect/new_connection_window.h"
#include "shortcuts/shortcut_conversions.h"

bool edit_shortcut_connection(const ShortcutPtr& shortcut)
{
    new_connection_window(nullptr, CodedURLForShortcut(shortcut, true), DomainError(), false);
    return true;
}
