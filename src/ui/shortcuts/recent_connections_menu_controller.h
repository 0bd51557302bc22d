// The controller that fills a menu with the recent connections, newest
// first, below its fixed leading items each time the menu opens, ending
// with a separator and "Clear Menu"; it reports the connection the user
// picks to its handler (with Alt held and edit alternates on: the edit
// flag). It keeps no copy of the list: every opening reads it anew.
#pragma once

#include "shortcuts/shortcut.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

class RecentConnectionsMenuController {
public:
    using Handler = std::function<void(const ShortcutPtr& shortcut, bool editFlag)>;

    static std::unique_ptr<RecentConnectionsMenuController> controllerWithMenu(QMenu& menu, int prefixItemCount,
                                                                               bool includeEditAlternative,
                                                                               Handler handler);
    ~RecentConnectionsMenuController();

    // How many controllers exist now: each goes with its menu.
    static int InstanceCount();

    // The items after the leading ones made again.
    void menuNeedsUpdate();
    // Empties the recent connections and saves them.
    void clearMenu();

private:
    RecentConnectionsMenuController(QMenu& menu, int prefixItemCount, bool includeEditAlternative, Handler handler);
    void choose(const ShortcutPtr& shortcut);

    QPointer<QMenu> mMenu;
    int mPrefixItemCount = 0;
    bool mIncludeEditAlternative = false;
    Handler mHandler;
};

// Has the menu bar's recent-connections submenus kept by these controllers
// (no leading items, edit alternates): call before the menus are built.
void InstallRecentConnectionsMenus();
