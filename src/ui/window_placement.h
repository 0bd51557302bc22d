// Where windows open: a sheet stays centred over the window it belongs to
// (also once a window manager has placed that window, which it may do after
// the sheet has opened), and a window of its own opens centred on its
// screen. Either way the whole frame, title bar included, is on the screen.
#pragma once

class QWidget;

// Centres the sheet over its parent's window now, and again whenever that
// window moves or changes its size, for as long as the sheet exists.
void KeepCentredOnParent(QWidget* sheet);
// Centres a top-level window that has not been shown yet on the screen it
// will open on.
void CentreOnScreen(QWidget* window);
