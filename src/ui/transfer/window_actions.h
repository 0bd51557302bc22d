// The one table of a transfer window's actions: title, shortcut, the menu
// that holds it, whether the toolbar shows it, the test that enables it
// and what it does. The menu bar, the toolbar and the keys are built from
// it, so they share their enabling rules.
#pragma once

#include <QKeySequence>

#include <functional>
#include <vector>

class TransferWindowController;

struct WindowAction {
    const char* id;     // the action's object name
    const char* title;  // shown, and the accessible name
    QKeySequence shortcut;
    const char* menu;  // "File", "Remote"; none: the toolbar alone
    bool toolbar;
    std::function<bool(const TransferWindowController&)> enabled;
    std::function<void(TransferWindowController&)> run;
};

const std::vector<WindowAction>& TransferWindowActions();

// The refresh button's enabled state for a window state: on when idle,
// idle-disconnected or keeping the connection alive; while stopping,
// retrying or busy only with "PowerUserAsync"; off when not connected.
bool RefreshButtonEnabled(int state, bool powerUserAsync);
