// Quitting with transfer windows at work: each busy window in turn asks
// whether to close it; Close closes that window and asks about the next,
// Cancel keeps the program running. With no busy window the program quits
// at once.
#pragma once

#include <functional>

// Whether some transfer window is busy, so that quitting must ask.
bool QuitRequiresInteraction();
// Asks about the busy windows one after another, then answers: true to
// quit, false when the user cancelled.
void ApplicationShouldTerminate(std::function<void(bool quit)> reply);
// The Quit command: the program's own quit once installed, else
// ApplicationShouldTerminate, quitting on consent.
void RequestApplicationQuit();
// The program's quit (its delegate reviews unsaved lists, asks about the
// busy windows and runs the terminate steps), installed at start-up.
void InstallApplicationQuit(std::function<void()> quit);
