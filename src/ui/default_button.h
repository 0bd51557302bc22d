// The button that Return presses in a dialog, whichever control has the
// focus: the dialog's one default button. Qt registers a default button
// only once the button is inside its dialog, and otherwise takes the first
// button of the focus chain (often Help) when the dialog is shown.
#pragma once

class QPushButton;
class QWidget;

// Makes `button` its dialog's default button and keeps the dialog's other
// buttons from taking Return when they have the focus (Space still presses
// a focused button). Call once the button is inside its dialog.
void MakeDefaultButton(QPushButton* button);
// The same for a window that is not a dialog (where Qt gives Return to no
// button): Return and Enter press `button` while it is enabled.
void PressOnReturn(QWidget* window, QPushButton* button);
