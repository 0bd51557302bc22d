#include "ui/prefs/shortcuts_menu_controller.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

std::unique_ptr<ShortcutsMenuController> ShortcutsMenuController::controllerWithMenu(QMenu& menu,
                                                                                     QPushButton* popUpButton,
                                                                                     int prefixItemCount, bool,
                                                                                     Handler handler)
{
    return std::unique_ptr<ShortcutsMenuController>(
        new ShortcutsMenuController(menu, popUpButton, prefixItemCount, std::move(handler)));
}

ShortcutsMenuController::ShortcutsMenuController(QMenu& menu, QPushButton* popUpButton, int prefixItemCount,
                                                 Handler handler)
    : mMenu(&menu), mPopUpButton(popUpButton), mPrefixItemCount(prefixItemCount), mHandler(std::move(handler))
{
}

QAction* ShortcutsMenuController::itemForShortcut(const ShortcutPtr& shortcut) const
{
    if (!mMenu || !shortcut) return nullptr;
    const QList<QAction*> items = mMenu->actions();
    for (int index = mPrefixItemCount; index < items.size(); ++index) {
        if (items[index]->data().toString().toStdString() == shortcut->GetID()) return items[index];
    }
    return nullptr;
}
