// Which window takes the keys, where the window manager leaves that to the
// program. Three gaps are closed here:
// - A window manager that gives the keyboard by the pointer's position (twm:
//   the X input focus is "the window under the pointer") sends a window its
//   keys without making it the focus window, and Qt takes no window for
//   active then: shortcuts, Tab and the focus frame do nothing. A window of
//   ours that gets the keyboard so is made active (the sheet or dialog that
//   blocks it, when one does).
// - A window shown while the program has the keys takes them, as most
//   window managers give a new window the focus.
// - A window closing while it has the keyboard leaves the keyboard with
//   nobody under such a window manager. The window it belongs to (a sheet's
//   or alert's window; else the window that was active before) is made
//   active again.
#pragma once

class QWidget;

// Installs both; once is enough, later calls do nothing. Start-up calls it
// (InstallWindowServices).
void InstallWindowActivation();

// Shows the window in front and makes it the one that takes the keys.
void BringWindowForward(QWidget& window);
