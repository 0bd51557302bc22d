/*
 * Rebuilds the tail of a menu from the stored recent connections on each aboutToShow, and routes a
 * chosen item to the handler given at construction. The menu's signal drives everything: it
 * removes the old items, reads the list and connects new ones. The installer hooks this into the
 * menu bar and ties each controller's life to its menu.
 */
#include "ui/shortcuts/recent_connections_menu_controller.h"

#include "core/localized_string.h"
#include "shortcuts/recent_connections.h"
#include "ui/guarded_connect.h"
#include "ui/kept_with.h"
#include "ui/shell/application_actions.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

namespace {

int gInstanceCount = 0;

// The name as it stands: an empty name gives an empty title, and '&' is
// shown rather than taken as a mnemonic.
QString ItemTitle(const std::string& name)
{
    // "R&D" becomes "R&&D", which the menu draws as "R&D".
    return QString::fromUtf8(name.data(), qsizetype(name.size())).replace('&', QStringLiteral("&&"));
}

}  // namespace

std::unique_ptr<RecentConnectionsMenuController> RecentConnectionsMenuController::controllerWithMenu(
    QMenu& menu, int prefixItemCount, bool includeEditAlternative, Handler handler)
{
    return std::unique_ptr<RecentConnectionsMenuController>(
        new RecentConnectionsMenuController(menu, prefixItemCount, includeEditAlternative, std::move(handler)));
}

RecentConnectionsMenuController::RecentConnectionsMenuController(QMenu& menu, int prefixItemCount,
                                                                 bool includeEditAlternative, Handler handler)
    : mMenu(&menu),
      mPrefixItemCount(prefixItemCount),
      mIncludeEditAlternative(includeEditAlternative),
      mHandler(std::move(handler))
{
    ++gInstanceCount;
    // The slot uses this, while the connection's context is the menu, so the controller has to
    // live as long as the menu can still open.
    GuardedConnect(&menu, &QMenu::aboutToShow, &menu, [this] { menuNeedsUpdate(); });
}

RecentConnectionsMenuController::~RecentConnectionsMenuController()
{
    --gInstanceCount;
}

int RecentConnectionsMenuController::InstanceCount()
{
    return gInstanceCount;
}

void RecentConnectionsMenuController::menuNeedsUpdate()
{
    if (!mMenu) return;
    const QList<QAction*> items = mMenu->actions();
    // The leading items stay; with a prefix of 2 and five actions, indexes 4, 3 and 2 go, the
    // earlier separator and "Clear Menu" among them.
    for (qsizetype index = items.size() - 1; index >= mPrefixItemCount; --index) {
        mMenu->removeAction(items[index]);
        // removeAction only detaches the action; deleteLater keeps the object valid until control
        // is back in the event loop.
        items[index]->deleteLater();
    }
    const ShortcutCollectionPtr connections = GetRecentConnections();
    // Without a list the menu still gets its separator and "Clear Menu".
    const uint32_t count = connections ? connections->Count() : 0;
    for (uint32_t at = 0; at < count; ++at) {
        ShortcutPtr shortcut = connections->Get(at, {ShortcutCollectionPreferences::sortKey_None, false}).get_shared();
        QAction* item = mMenu->addAction(ItemTitle(shortcut->GetName()));
        item->setObjectName("recentConnectionItem");
        item->setData(QString::fromStdString(shortcut->GetID()));
        // The slot holds the shortcut itself, so a pick does not depend on the list staying
        // unchanged while the menu is open.
        GuardedConnect(item, &QAction::triggered, item, [this, shortcut] { choose(shortcut); });
    }
    mMenu->addSeparator();
    QAction* clear = mMenu->addAction(QString::fromStdString(LocalizedStringForKey("Clear Menu")));
    clear->setObjectName("clearMenuItem");
    GuardedConnect(clear, &QAction::triggered, clear, [this] { clearMenu(); });
}

void RecentConnectionsMenuController::clearMenu() { ClearRecentConnections(); }

void RecentConnectionsMenuController::choose(const ShortcutPtr& shortcut)
{
    // Alt is read when the item is triggered, not when the menu opens.
    const bool editFlag =
        mIncludeEditAlternative && (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0;
    if (mHandler) mHandler(shortcut, editFlag);
}

void InstallRecentConnectionsMenus()
{
    InstallRecentConnectionsMenuHook([](QMenu& menu, RecentConnectionsMenuController::Handler handler) {
        // One per menu bar, gone with the menu and so with its window.
        KeepWith(menu, RecentConnectionsMenuController::controllerWithMenu(menu, 0, true, std::move(handler)));
    });
}
