// Finding the program's windows by their controller's class (a window
// class is its controller here). The key window is the active window, which
// may be a panel or a dialog; the main window is the last active document
// window (a top-level window that is no dialog, tool window or pop-up), so
// a panel that is key does not hide it.
//
// Use: FindWindowOfControllerClass<TranscriptWindow>(),
// KeyOrMainWindowOfControllerClass<TransferWindowController>().
#pragma once

#include <QApplication>
#include <QWidget>

// Starts following which window is the main window; start-up calls it
// (InstallWindowServices), and the lookups below do on first use.
void TrackMainWindow();

// The main window; null when none has been active or it has closed.
QWidget* MainWindow();

// The first top-level window, in the application's order, that is of the
// class (a subclass counts); null when none is.
template <class Controller>
Controller* FindWindowOfControllerClass()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = dynamic_cast<Controller*>(window)) return found;
    }
    return nullptr;
}

// The key window when it is of the class, else the main window when it is,
// else null.
template <class Controller>
Controller* KeyOrMainWindowOfControllerClass()
{
    TrackMainWindow();
    if (auto* key = dynamic_cast<Controller*>(QApplication::activeWindow())) return key;
    return dynamic_cast<Controller*>(MainWindow());
}
