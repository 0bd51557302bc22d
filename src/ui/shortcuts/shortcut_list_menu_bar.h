// The menu bar of a shortcut list window: the application's menus with the
// list's own items ahead of them. The desktop has no menu bar of the
// program's own, so each window carries one.
#pragma once

class QMenuBar;
class ShortcutListWindowController;

// Made, filled and set on the window's layout; the window owns it.
QMenuBar* BuildShortcutListMenuBar(ShortcutListWindowController& window);
