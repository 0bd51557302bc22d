// The application's own menu items (About, Preferences, New Connection,
// Diagnostics, the Go menu's recent folders…) belong in every window's menu
// bar. A window builds its menus, then hands them here: the application's
// frame, once installed, adds its items to them (the menus it asks for by
// title come from the window, made when the window has none). Until then
// nothing is added.
#pragma once

#include <functional>

class QMainWindow;
class QMenu;
class QWidget;

using MenuNamed = std::function<QMenu*(const char* title)>;
using ApplicationMenuBuilder = std::function<void(QMainWindow& window, const MenuNamed& menuNamed)>;

// An empty builder adds nothing again.
void InstallApplicationMenuBuilder(ApplicationMenuBuilder builder);
void AddApplicationMenus(QMainWindow& window, const MenuNamed& menuNamed);

// A window without a menu bar of its own (Preferences, Resume Download)
// still answers the application's keys (Quit, Preferences, New
// Connection…): the frame, once installed, gives it an action for each
// keyed item. A window is given them once; before the frame is installed
// nothing is added, and a later call adds them.
using ApplicationKeysBuilder = std::function<void(QWidget& window)>;
void InstallApplicationKeysBuilder(ApplicationKeysBuilder builder);
void AddApplicationKeys(QWidget& window);
