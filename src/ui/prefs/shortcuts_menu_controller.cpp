#include "ui/prefs/shortcuts_menu_controller.h"

#include "engine/services/shortcuts_window_services.h"
#include "ui/guarded_connect.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>

namespace {

ShownShortcutsSource& InstalledSource()
{
    static ShownShortcutsSource source;
    return source;
}

std::vector<ShortcutPtr> ShownShortcuts()
{
    if (InstalledSource()) return InstalledSource()();
    return GetShortcutsWindowServices().DefaultShortcutsWindowShortcuts();
}

// A menu item's text: '&' is shown, never a mnemonic.
QString ItemTitle(const std::string& name)
{
    if (name.empty()) return QStringLiteral("<untitled>");
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).replace('&', QStringLiteral("&&"));
}

}  // namespace

void InstallShownShortcutsSource(ShownShortcutsSource source)
{
    InstalledSource() = std::move(source);
}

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
    GuardedConnect(&menu, &QMenu::aboutToShow, &menu, [this] { rebuild(); });
}

void ShortcutsMenuController::rebuild()
{
    if (!mMenu) return;
    const QList<QAction*> items = mMenu->actions();
    for (int index = mPrefixItemCount; index < items.size(); ++index) {
        mMenu->removeAction(items[index]);
        items[index]->deleteLater();
    }
    mItems.clear();
    const std::vector<ShortcutPtr> shortcuts = ShownShortcuts();
    if (shortcuts.empty()) return;
    mMenu->addSeparator();
    for (const ShortcutPtr& shortcut : shortcuts) {
        if (!shortcut) continue;
        QAction* item = mMenu->addAction(ItemTitle(shortcut->GetName()));
        item->setObjectName("shortcutItem");
        item->setData(QString::fromStdString(shortcut->GetID()));
        GuardedConnect(item, &QAction::triggered, item, [this, shortcut] { choose(shortcut); });
        mItems.push_back(item);
    }
}

void ShortcutsMenuController::choose(const ShortcutPtr& shortcut)
{
    const bool editFlag = (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0;
    if (mPopUpButton) mPopUpButton->setText(ItemTitle(shortcut->GetName()));
    if (mHandler) mHandler(shortcut, editFlag);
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
