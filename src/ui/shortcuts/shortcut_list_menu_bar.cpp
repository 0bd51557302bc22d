/*
 * Fills a list window's menu bar in two steps whose order matters: the application's menus must be
 * in the bar before the list's items can be inserted into them.
 */
#include "ui/shortcuts/shortcut_list_menu_bar.h"

#include "ui/shell/application_actions.h"
#include "ui/shortcuts/shortcut_list_menu_validation.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"

#include <QLayout>
#include <QMenuBar>

QMenuBar* BuildShortcutListMenuBar(ShortcutListWindowController& window)
{
    auto* menus = new QMenuBar(&window);
    menus->setObjectName("shortcutsWindowMenuBar");
    menus->setAccessibleName("Menu bar");
    BuildApplicationMenus(*menus);
    BuildShortcutListMenus(window, *menus);
    window.layout()->setMenuBar(menus);
    return menus;
}
