// The shortcut table's contextual menu, built afresh each time it opens for
// the rows it concerns: the selection when the click was on a selected row,
// else the clicked row alone, else (below the rows) none. The selection is
// left as it was. Its items come from the window's action table and are
// validated by its tests.
#pragma once

#include "ui/shortcuts/bookmark_window.h"

#include <QPoint>

#include <string>
#include <vector>

class QMenu;
class ShortcutListWindowController;

// What the menu's items depend on.
struct ShortcutContextFacts {
    size_t rowCount = 0;
    bool folder = false;    // some location is known to be a folder
    bool file = false;      // some location is known to be a file
    bool everyWeb = true;   // every location has a web address
    bool quickLookShowing = false;
};

struct ShortcutContextItem {
    std::string action;  // empty: a separator
    std::string title;
    bool carriesRows = false;  // the item acts on the menu's rows
    bool alternate = false;    // the Alt variant of the item before it
    bool submenu = false;      // the editors' submenu
    bool operator==(const ShortcutContextItem&) const = default;
};

// The items for the facts, separators condensed.
std::vector<ShortcutContextItem> ShortcutContextMenuItems(const ShortcutContextFacts& facts);
// The rows the menu concerns for a click on `clickedRow` (-1: below the rows).
ShortcutRows ShortcutContextMenuRows(int clickedRow, const ShortcutRows& selectedRows);
ShortcutContextFacts ShortcutContextFactsFor(ShortcutListWindowController& window, const ShortcutRows& rows);

// The window's contextual menu (made on first use), emptied and filled for
// a click at that point of the table's viewport; not shown.
QMenu& ShortcutContextMenuForClick(ShortcutListWindowController& window, QPoint viewportPosition);
// With Alt held the menu shows each item's alternate in its place, as the
// menus of shortcuts do; the open menu follows the key.
void ShowShortcutContextAlternates(QMenu& menu, bool alternates);
// A right-click on the table opens the menu there.
void ConnectShortcutContextMenu(ShortcutListWindowController& window);
