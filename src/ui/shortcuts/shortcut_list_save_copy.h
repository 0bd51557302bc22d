// Saving a copy of the default shortcuts window's whole list as a new
// shortcut list file, which can become the user's default shortcuts from
// then on. A shortcut list document saves through its document instead, so
// only the default shortcuts window offers the copy.
#pragma once

class QFileDialog;
class ShortcutListWindowController;

namespace ShortcutListSaving {

// The extension of shortcut list files, without its dot.
inline constexpr const char* kShortcutListExtension = "ludraShortcuts";

// The window is the default shortcuts window and its list knows where it
// is stored.
bool canSaveACopy(const ShortcutListWindowController& window);

// Opens the save sheet on the window and returns it at once. It proposes
// the list file's name (an empty name for a list kept in the user
// defaults), offers shortcut list files only, and holds the "make default"
// check box, off each time. OK writes the copy on a later turn: it replaces
// the chosen file in one step, so a failed write, which is reported in an
// error sheet, leaves an existing file as it was. With the box on the copy
// becomes "DefaultShortcutsFile" and the window shows and saves it from
// then on (as it does when the copy replaced the list's own file); either
// way the list's Default flag is left as it was, except that a list made
// default is marked so. Cancel writes nothing.
QFileDialog* saveACopyAs(ShortcutListWindowController& window);

}  // namespace ShortcutListSaving
