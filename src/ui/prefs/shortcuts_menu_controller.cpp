/*
 * Fills a menu with shortcut items below a fixed prefix and hands the picked one to a handler.
 * Each opening of the menu runs rebuild, which takes the list from the installed source or else
 * the engine, and then showAlternates, which switches the titles between their plain and alternate
 * forms. The two share mItems and mShowsAlternates, so the items have to be made before the Alt
 * state is applied to them. A pick goes through choose, which works out the edit flag and calls
 * the handler.
 */
#include "ui/prefs/shortcuts_menu_controller.h"

#include "core/localized_string.h"
#include "engine/services/shortcuts_window_services.h"
#include "system/applications_processes.h"
#include "ui/alt_key_watcher.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"

#include <QAction>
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

// Expects a title from ItemTitle, with '&' already doubled: "R&D" arrives as "R&&D" and, with the
// format untranslated, leaves as "R&&D...".
QString AlternateTitle(const QString& title)
{
    const std::string format =
        LocalizedString("%1%...", "Menu item name for shortcuts (when option key pressed)");
    return QString::fromStdString(format).replace(QStringLiteral("%1%"), title);
}

}  // namespace

void InstallShownShortcutsSource(ShownShortcutsSource source)
{
    InstalledSource() = std::move(source);
}

std::unique_ptr<ShortcutsMenuController> ShortcutsMenuController::controllerWithMenu(QMenu& menu,
                                                                                     QPushButton* popUpButton,
                                                                                     int prefixItemCount,
                                                                                     bool includeEditAlternative,
                                                                                     Handler handler)
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ShortcutsMenuController>(
        new ShortcutsMenuController(menu, popUpButton, prefixItemCount, includeEditAlternative, std::move(handler)));
}

ShortcutsMenuController::ShortcutsMenuController(QMenu& menu, QPushButton* popUpButton, int prefixItemCount,
                                                 bool includeEditAlternative, Handler handler)
    : mMenu(&menu),
      mPopUpButton(popUpButton),
      mPrefixItemCount(prefixItemCount),
      mIncludeEditAlternative(includeEditAlternative),
      mHandler(std::move(handler))
{
    // The menu is the connection's context while the lambda holds this, so the controller must
    // live for as long as the menu can open.
    GuardedConnect(&menu, &QMenu::aboutToShow, &menu, [this] {
        rebuild();
        // Alt may already be down when the menu opens.
        showAlternates(Utilities::isOptionKeyDown());
    });
    if (mIncludeEditAlternative) {
        mAltKeyWatcher = std::make_unique<AltKeyWatcher>([this](bool down) { showAlternates(down); });
        menu.installEventFilter(mAltKeyWatcher.get());
    }
}

ShortcutsMenuController::~ShortcutsMenuController() = default;

void ShortcutsMenuController::rebuild()
{
    if (!mMenu) return;
    // A copy of the menu's list, so removing actions in the loop below does not shift the indexes.
    const QList<QAction*> items = mMenu->actions();
    // A pop-up's chosen shortcut stays chosen in the new items.
    QString chosenID;
    for (int index = mPrefixItemCount; index < items.size(); ++index) {
        if (items[index]->isChecked()) chosenID = items[index]->data().toString();
        mMenu->removeAction(items[index]);
        // A handler may call rebuild while one of these actions is still emitting triggered;
        // deleteLater keeps the action alive until control is back in the event loop.
        items[index]->deleteLater();
    }
    mItems.clear();
    // The new items start with plain titles; a flag left true would make showAlternates(true)
    // return early and leave them plain.
    mShowsAlternates = false;
    const std::vector<ShortcutPtr> shortcuts = ShownShortcuts();
    if (shortcuts.empty()) return;
    mMenu->addSeparator();
    for (const ShortcutPtr& shortcut : shortcuts) {
        if (!shortcut) continue;
        const QString title = ItemTitle(shortcut->GetName());
        QAction* item = mMenu->addAction(title);
        item->setObjectName("shortcutItem");
        item->setData(QString::fromStdString(shortcut->GetID()));
        GuardedConnect(item, &QAction::triggered, item, [this, shortcut] { choose(shortcut); });
        mItems.push_back({item, title});
        if (mPopUpButton && !chosenID.isEmpty() && item->data().toString() == chosenID) {
            Utilities::selectPopUpItem(*mPopUpButton, item);
            // Once cleared, a later item with the same id does not take the selection again.
            chosenID.clear();
        }
    }
}

void ShortcutsMenuController::showAlternates(bool alternates)
{
    alternates = alternates && mIncludeEditAlternative;
    if (alternates == mShowsAlternates) return;
    mShowsAlternates = alternates;
    for (const ShortcutItem& item : mItems) item.action->setText(alternates ? AlternateTitle(item.title) : item.title);
}

void ShortcutsMenuController::choose(const ShortcutPtr& shortcut)
{
    // An item chosen while it shows as its alternate, or with Alt down,
    // asks to edit the shortcut first.
    const bool editFlag = mIncludeEditAlternative && (mShowsAlternates || Utilities::isOptionKeyDown());
    if (mPopUpButton) mPopUpButton->setText(ItemTitle(shortcut->GetName()));
    // Called last, with the flag already worked out, because a handler that rebuilds the menu
    // resets mShowsAlternates.
    if (mHandler) mHandler(shortcut, editFlag);
}

// The result is good only until the next rebuild, which deletes the items. Before the first
// rebuild there are no shortcut items to find.
QAction* ShortcutsMenuController::itemForShortcut(const ShortcutPtr& shortcut) const
{
    if (!mMenu || !shortcut) return nullptr;
    const QList<QAction*> items = mMenu->actions();
    for (int index = mPrefixItemCount; index < items.size(); ++index) {
        if (items[index]->data().toString().toStdString() == shortcut->GetID()) return items[index];
    }
    return nullptr;
}
