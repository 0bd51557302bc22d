// Where windows open: a sheet stays centred over the window it belongs to
// (also once a window manager has placed that window, which it may do after
// the sheet has opened), and a window of its own opens centred on its
// screen. Either way the whole frame, title bar included, is on the screen.
#pragma once

class QWidget;

// Centres the sheet over its parent's window now, and again whenever that
// window moves or changes its size, for as long as the sheet exists.
void KeepCentredOnParent(QWidget* sheet);
// The same over a window that is not the sheet's parent: a dialog without a
// parent that stands for a sheet of the window the user works in.
void KeepCentredOver(QWidget* sheet, QWidget* window);
// Centres a top-level window that has not been shown yet on the screen it
// will open on.
void CentreOnScreen(QWidget* window);
// Places a top-level window that has not been shown yet one step right of
// and below the window before it, or at its screen's top left corner when
// there is none. A window whose frame would pass the screen's edge starts
// the cascade again at that corner.
void CascadeFrom(QWidget* window, const QWidget* previous);
