// The hidden Debug menu, with which developers exercise the failure paths of
// the running program: a test crash, a caught and an uncaught exception,
// exit and terminate (each leaving a trace report), and a dump and wake-up
// of every transfer window. DebugMenuHandler owns the menu and answers its
// items; the application keeps one for its whole run.
//
// Use: AddDebugMenu puts the menu, hidden, into a menu bar and connects it
// to a handler; Ctrl+Alt+Shift+D shows and hides it.
#pragma once

#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;

class DebugMenuHandler {
public:
    DebugMenuHandler();
    ~DebugMenuHandler();
    DebugMenuHandler(const DebugMenuHandler&) = delete;
    DebugMenuHandler& operator=(const DebugMenuHandler&) = delete;

    // The Debug item of the menu bar (not owned), and its submenu, which the
    // handler keeps alive unless a Qt parent owns it already.
    QAction* menuItem() const { return mMenuItem; }
    void setMenuItem(QAction* item) { mMenuItem = item; }
    QMenu* menu() const { return mMenu; }
    void setMenu(QMenu* menu);

    // Once the menu is built and menuItem connected: takes the item's submenu.
    void awakeFromNib();

    // ---- The menu's actions ----

    // Shows the Debug item when it is hidden, hides it when it is shown.
    void toggleDebugMenu();
    // Asks the crash reporter for a test crash.
    void crashNow();
    // Throws "💥" and logs it at once: a trace report, and the program goes on.
    void debugCaughtException();
    // Throws "💥💣" and lets nothing catch it: the program terminates through
    // the uncaught-exception handling, which writes its trace report.
    void debugUncaughtException();
    // exit(70); the exit handler writes its trace report.
    void debugExit();
    // std::terminate; the terminate handler writes its trace report.
    void debugTerminate();
    // Writes every transfer window in use to the transcript and wakes it up.
    void debugResumeAllTransferWindows();

private:
    QPointer<QAction> mMenuItem;
    QPointer<QMenu> mMenu;
};

// Appends the Debug menu, hidden, to the menu bar with an item for each of
// the handler's actions, hands it to the handler (setMenuItem, awakeFromNib),
// and adds the key that toggles it. Returns the Debug item.
QAction* AddDebugMenu(QMenuBar& menuBar, DebugMenuHandler& handler);
