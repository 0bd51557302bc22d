// What the shortcuts at some rows of a shortcut list are: one or several,
// folders or files, each with a web address or not. Menu validation and
// the list's commands ask; each call walks a snapshot taken then.
#pragma once

#include "ui/shortcuts/bookmark_window.h"

#include <set>
#include <vector>

// Each answer is written only where a pointer is given. No shortcut at the
// rows: all files true, the other four false. A kind counts only when its
// flag is true; false and undetermined count alike.
void GetShortcutSelectionFlags(BookmarkWindow* window, const ShortcutRows& rows, bool* any, bool* several,
                               bool* anyFolder, bool* anyFile, bool* allFiles);
// True when every selected shortcut has a web address through the web
// address mappings; true for no selection.
bool SelectedShortcutsHaveWebURLs(BookmarkWindow* window);
// The same for the shortcuts at these rows; true when there are none.
bool ShortcutsAtRowsHaveWebURLs(BookmarkWindow* window, const ShortcutRows& rows);

// The rows as the engine numbers them (table rows from 0): the shortcuts
// at those that exist, in row order, and the rows selected now.
std::vector<ShortcutPtr> ShortcutsOfListAtRows(BookmarkWindow* window, const std::set<int>& rows);
std::set<int> SelectedRowsOfList(BookmarkWindow* window);
