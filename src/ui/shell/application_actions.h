// The application's own menu items: what each does when no window handles
// it, how it is enabled and retitled, and the Go menu's recent folders of
// the front transfer window. The items join every window's menu bar
// (InstallApplicationMenus) and make up the menus of the window that
// carries them when no other window is open.
#pragma once

#include "shortcuts/shortcut.h"

#include <QKeySequence>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
struct TransferWindow;

struct ApplicationAction {
    const char* name;   // "showAboutWindow"; its item is named "showAboutWindowAction"
    const char* title;  // shown, and the accessible name
    QKeySequence shortcut;
    const char* menu;  // "File", "Edit", "Remote", "Window", "Help"
    void (*run)(QAction* sender);
};

const std::vector<ApplicationAction>& ApplicationActions();

// Whether the item of the action is enabled: Resume Download while a
// stored download can be resumed, New Shortcut while the default shortcuts
// window exists, every other action always.
bool ApplicationActionEnabled(const std::string& name);
// The title the item is given whatever it was built with ("Get…" for the
// Get items, "Get As…" for Get As); empty: it keeps its own.
std::string ApplicationActionTitle(const std::string& name);
// Enables and retitles the item (its action's name is its
// "ludraApplicationAction" property).
void ValidateApplicationAction(QAction& item);

// Whether the Go menu lists the front window's recent folders enabled: a
// connected window, idle (or idle and disconnected) unless
// "PowerUserAsync" is on.
bool RecentFoldersEnabled(int windowState, bool powerUserAsync);
// Rebuilds the recent folders of the Go menu after its first `head` items,
// for the front transfer window (none: no folders).
void UpdateGoMenu(QMenu& goMenu, int head);

// The menus of the window that carries the application's menus.
void BuildApplicationMenus(QMenuBar& bar);
// Has every window's menu bar show the application's items.
void InstallApplicationMenus();

// Takes over the recent-connections submenu of each menu bar as it is made,
// with the handler that connects to a chosen entry (with the edit flag:
// opens it in a new connection window first). Installed before the menus
// are built; without one the submenu lists the entries itself.
using RecentConnectionsMenuHook =
    std::function<void(QMenu& menu, std::function<void(const ShortcutPtr& shortcut, bool editFlag)> handler)>;
void InstallRecentConnectionsMenuHook(RecentConnectionsMenuHook hook);
