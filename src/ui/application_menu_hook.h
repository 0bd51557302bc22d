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

using MenuNamed = std::function<QMenu*(const char* title)>;
using ApplicationMenuBuilder = std::function<void(QMainWindow& window, const MenuNamed& menuNamed)>;

// An empty builder adds nothing again.
void InstallApplicationMenuBuilder(ApplicationMenuBuilder builder);
void AddApplicationMenus(QMainWindow& window, const MenuNamed& menuNamed);
