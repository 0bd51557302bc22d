// The pointer over a transfer window's file list: a runner while the window
// works (mirrored, running the other way, while it uploads), the ordinary
// arrow while it is idle or not connected, the contextual-menu arrow while
// the Control key is held. The cursor follows the window's state only while
// the pointer is over the list (the record's mouse_inside).
#pragma once

class QWidget;
struct TransferWindow;

// Shows the cursor of the window's state; false for the resting states
// (not connected, disconnected, idle, keep-alive), which change nothing.
bool SetRunnerCursor(TransferWindow* tw);
// The arrow, ending any animation.
void RestoreCursor();
// After a change of state: the cursor of the new state, or the arrow, when
// the pointer is over the window's list; nothing otherwise.
void UpdateRunnerCursor(TransferWindow* tw);
// Follows the pointer entering and leaving the list's viewport.
void TrackPointerForBusyCursor(QWidget* viewport, TransferWindow* tw);
