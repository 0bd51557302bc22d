// The one table of a shortcut list window's actions: name, title, key, the
// menu that holds it, and what it does. The menu bar and the contextual
// menu are built from it and share its enabling tests and titles, read
// afresh from the rows each item would act on (a contextual item's own
// rows, else the table's selection).
#pragma once

#include "ui/shortcuts/bookmark_window.h"

#include <QKeySequence>

#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class ShortcutListWindowController;

struct ShortcutListWindowAction {
    const char* name;   // "copy"; its menu-bar item is named "copyAction"
    const char* title;  // shown, and the accessible name
    QKeySequence shortcut;
    const char* menu;  // "File", "Edit", "Remote", "Help"; none: contextual menu only
    void (*run)(ShortcutListWindowController& window, QAction* sender);
};

const std::vector<ShortcutListWindowAction>& ShortcutListWindowActions();
const ShortcutListWindowAction* FindShortcutListWindowAction(const std::string& name);

// The property of an item that holds its action's name.
inline constexpr const char* kShortcutListActionProperty = "ludraShortcutListAction";
// The object name of the menu bar's editors submenu and its action's name.
inline constexpr const char* kEditWithSubmenuAction = "editWithSubmenu";

// Whether the named action may act on these rows.
bool ShortcutListActionEnabled(ShortcutListWindowController& window, const std::string& name,
                               const ShortcutRows& rows);
// The title the item shows for these rows; empty: it keeps its own.
std::string ShortcutListActionTitle(ShortcutListWindowController& window, const std::string& name,
                                    const ShortcutRows& rows);
// Enables and retitles the item for the rows it would act on; an enabled
// editors submenu is filled for the selected shortcuts. Its answer.
bool ValidateShortcutListItem(ShortcutListWindowController& window, QAction& item);
// Runs the named action for the sender when its test allows it now.
void PerformShortcutListAction(ShortcutListWindowController& window, const std::string& name, QAction* sender);

// Empties the menu and fills it with the editors offered for the file types
// of the shortcuts at these rows; choosing one edits them with it.
void FillShortcutEditorsMenu(QMenu& menu, ShortcutListWindowController& window, const ShortcutRows& rows);

// Puts the window's items into the bar's menus, ahead of the application's
// own, in place of application items of the same names; the keys work in
// the window, and every item is validated when its menu opens and when the
// selection changes.
void BuildShortcutListMenus(ShortcutListWindowController& window, QMenuBar& bar);
