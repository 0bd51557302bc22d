// The application's own menu items (About, Preferences, New Connection,
// Diagnostics, the Go menu's recent folders…) belong in every window's menu
// bar. A window builds its menus, then hands them here: the application's
// frame, once installed, adds its items to them (the menus it asks for by
// title come from the window, made when the window has none). Until then
// nothing is added.
#pragma once

#include <functional>

class QKeySequence;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

using MenuNamed = std::function<QMenu*(const char* title)>;
using ApplicationMenuBuilder = std::function<void(QMainWindow& window, const MenuNamed& menuNamed)>;

// An empty builder adds nothing again.
void InstallApplicationMenuBuilder(ApplicationMenuBuilder builder);
void AddApplicationMenus(QMainWindow& window, const MenuNamed& menuNamed);

// Every window takes the program's keys, as it shows for the first time:
// - the application's keyed items (Quit, Preferences, New Connection…),
//   which the frame, once installed, adds as actions (`builder`), for the
//   keys the window's own items do not take already;
// - Ctrl+W closes a window without a Close item of its own, and Escape
//   closes one without menus (a panel: Mirror, Preferences, the preview);
// - its menu bar opens from the keyboard: each menu's title has its letter
//   (Alt+F opens File) and F10 opens the first menu.
// Dialogs (sheets, alerts, the connect window) answer their own keys.
// Before the frame is installed nothing is added; a window is given the
// keys once.
using ApplicationKeysBuilder = std::function<void(QWidget& window)>;
void InstallApplicationKeysBuilder(ApplicationKeysBuilder builder);
void AddApplicationKeys(QWidget& window);

// Whether an action or shortcut inside the window already takes the key.
bool WindowTakesKey(const QWidget& window, const QKeySequence& key);
// Gives each menu title of the bar a mnemonic (its first letter that no
// title before it took), now and as menus join the bar, and has F10 open
// the bar's first menu.
void OpenMenusFromKeyboard(QMenuBar& bar);
