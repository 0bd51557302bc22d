/*
 * Turns a right click on the shortcut table into a menu for the rows it concerns. An event filter
 * on the viewport keeps the right button from touching the selection; the context-menu request
 * that follows picks the rows, gathers facts about them, derives a plain list of items from the
 * facts and builds the actions from that list. Choosing the items needs no widget. The QMenu is a
 * child of the window and is refilled for each click, and Alt swaps items in it by visibility,
 * without a rebuild.
 */
#include "ui/shortcuts/shortcut_list_context_menu.h"

#include "core/localized_string.h"
#include "system/applications_processes.h"
#include "ui/alt_key_watcher.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_menu_validation.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_selection_facts.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {

using Window = ShortcutListWindowController;
using Items = std::vector<ShortcutContextItem>;

std::string Text(const char* english) { return LocalizedString(english, ""); }

void Add(Items& items, const char* action, const char* title, bool rows, bool alternate = false)
{
    items.push_back({action, Text(title), rows, alternate, false});
}

// A default item has an empty action, which is what Condense and the building loop take for a
// separator.
void Separator(Items& items) { items.push_back({}); }

// No separator at either end, none doubled.
void Condense(Items& items)
{
    Items kept;
    // With no rows and no preview showing, nothing follows the separator after Get As…, so it
    // would end the menu: the loop below pops it. Of several separators in a row the first stays.
    for (const ShortcutContextItem& item : items) {
        if (item.action.empty() && (kept.empty() || kept.back().action.empty())) continue;
        kept.push_back(item);
    }
    while (!kept.empty() && kept.back().action.empty()) kept.pop_back();
    items = std::move(kept);
}

constexpr const char* kMenuName = "shortcutsContextMenu";

QMenu& ContextMenuOf(Window& window)
{
    // Found again by its name, so a window makes its menu and the Alt watcher once; both go when
    // the window goes.
    if (auto* menu = window.findChild<QMenu*>(kMenuName, Qt::FindDirectChildrenOnly)) return *menu;
    auto* menu = new QMenu(&window);
    menu->setObjectName(kMenuName);
    menu->setAccessibleName(QObject::tr("Shortcut actions"));
    menu->installEventFilter(new AltKeyWatcher([menu](bool down) { ShowShortcutContextAlternates(*menu, down); }, menu));
    return *menu;
}

}  // namespace

ShortcutRows ShortcutContextMenuRows(int clickedRow, const ShortcutRows& selectedRows)
{
    // indexAt gives row -1 below the rows. This test must precede the cast, which would turn -1
    // into row 4294967295.
    if (clickedRow < 0) return {};
    const uint32_t clicked = uint32_t(clickedRow);
    // With rows 2, 3 and 5 selected, a click on 3 gives all three and a click on 4 gives 4 alone.
    if (std::find(selectedRows.begin(), selectedRows.end(), clicked) != selectedRows.end()) return selectedRows;
    return {clicked};
}

std::vector<ShortcutContextItem> ShortcutContextMenuItems(const ShortcutContextFacts& f)
{
    const bool some = f.rowCount != 0;
    const bool one = f.rowCount == 1;
    // One known folder among several rows is enough to withdraw the text view and the editing
    // items for all of them.
    const bool viewable = some && !f.folder;
    Items items;
    Add(items, "help", "Shortcut List Help", false);
    Separator(items);
    if (some) {
        Add(items, "cut", "Cut", true);
        Add(items, "copy", "Copy", true);
        Add(items, "copyLudraAddress", "Copy With Ludra Address", true, true);
    }
    Add(items, "paste", "Paste", false);
    if (some) {
        Add(items, "delete", "Delete…", true);
        Add(items, "duplicate", "Duplicate", true);
    }
    Separator(items);
    Add(items, "newShortcut", "New Shortcut…", false);
    if (one) Add(items, "editShortcut", "Edit Shortcut…", true);
    Separator(items);
    Add(items, "get", "Get", true);
    Add(items, "getAs", "Get As…", true, true);
    // A location not known to be either kind has both facts false: a single such row gets Put… and
    // Quick Look, but no Open Folder.
    if (one && f.folder) Add(items, "openFolder", "Open Folder", true);
    if (one && !f.file) Add(items, "put", "Put…", true);
    Separator(items);
    // Closing the preview concerns no row, so it is offered whatever was clicked and carries no
    // rows.
    if (f.quickLookShowing) {
        Add(items, "quicklook", "Close Quick Look", false);
    } else if (one && !f.folder) {
        Add(items, "quicklook", "Quick Look", true);
    }
    if (viewable) {
        Add(items, "viewAsText", "View As Text", true);
        Add(items, "edit", "Edit", true);
        // An alternate has to come right after its primary: under Alt this one replaces Edit,
        // while the submenu that follows is a primary of its own and stays.
        Add(items, "editWith", "Edit With…", true, true);
        items.push_back({kEditWithSubmenuAction, Text("Edit With"), true, false, true});
    }
    if (some) {
        // WebView… is the Alt variant when WebView precedes it. Without WebView it must be a
        // primary: marked as an alternate, it would be hidden until Alt is held and would then
        // displace the item above it.
        const bool web = f.everyWeb;
        if (web) Add(items, "webview", "WebView", true);
        Add(items, "webviewEdit", "WebView…", true, web);
    }
    Condense(items);
    return items;
}

ShortcutContextFacts ShortcutContextFactsFor(Window& window, const ShortcutRows& rows)
{
    ShortcutContextFacts facts;
    bool any = false;
    GetShortcutSelectionFlags(window.bw(), rows, &any, nullptr, &facts.folder, &facts.file, nullptr);
    // Rows past the list's end hold nothing to act on.
    facts.rowCount = size_t(std::count_if(rows.begin(), rows.end(), [&window](uint32_t row) {
        return row < window.count();
    }));
    facts.everyWeb = ShortcutsAtRowsHaveWebURLs(window.bw(), rows);
    facts.quickLookShowing = ShortcutActionEngine::Installed().IsQuickLookShowing();
    return facts;
}

QMenu& ShortcutContextMenuForClick(Window& window, QPoint viewportPosition)
{
    QMenu& menu = ContextMenuOf(window);
    menu.clear();
    const int clicked = window.shortcutsTableView()->indexAt(viewportPosition).row();
    const ShortcutRows rows = ShortcutContextMenuRows(clicked, window.selectedRows());
    // The items keep a copy of the rows, so a selection that changes while the menu is open does
    // not change what they carry.
    const QVariant rowsData = QVariant::fromValue(rows);
    for (const ShortcutContextItem& entry : ShortcutContextMenuItems(ShortcutContextFactsFor(window, rows))) {
        if (entry.action.empty()) {
            menu.addSeparator();
            continue;
        }
        QAction* item = nullptr;
        if (entry.submenu) {
            QMenu* editors = menu.addMenu(QString::fromStdString(entry.title));
            editors->setObjectName("editWithContextMenu");
            editors->setAccessibleName(QString::fromStdString(entry.title));
            FillShortcutEditorsMenu(*editors, window, rows);
            // The action that stands for the submenu in this menu, so the naming and the Alt
            // property below apply to both kinds of entry.
            item = editors->menuAction();
        } else {
            // Copied for the handler, which runs long after the loop's entry is gone.
            const std::string name = entry.action;
            item = Utilities::appendItemWithTitle(menu, entry.title, &window, [&window, name](QAction* sender) {
                PerformShortcutListAction(window, name, sender);
            });
            item->setProperty(kShortcutListActionProperty, QString::fromStdString(name));
        }
        // "get" becomes "getContextItem" and "getAs" becomes "getAsAlternateContextItem".
        item->setObjectName(QString::fromStdString(entry.action + (entry.alternate ? "AlternateContextItem"
                                                                                  : "ContextItem")));
        item->setToolTip(QString::fromStdString(entry.title));
        item->setProperty("ludraAlternate", entry.alternate);
        if (entry.carriesRows) item->setData(rowsData);
        // Comes after the action's name and rows are set, as the validation is handed nothing but
        // the window and the item.
        if (!entry.submenu) ValidateShortcutListItem(window, *item);
        // The builder's titles stand: the menu names what it was built for.
        item->setText(QString::fromStdString(entry.title));
    }
    // Sets the state for the key as it is now; the watcher on the menu takes care of changes while
    // it is open.
    ShowShortcutContextAlternates(menu, Utilities::isOptionKeyDown());
    return menu;
}

void ShowShortcutContextAlternates(QMenu& menu, bool alternates)
{
    QAction* primary = nullptr;
    // Walks the items in order, remembering the last primary. With Alt held, Get is first shown
    // and then hidden when Get As… is reached. A separator forgets the primary, so an alternate
    // cannot hide an item of the group before.
    for (QAction* item : menu.actions()) {
        if (item->isSeparator()) {
            primary = nullptr;
        } else if (item->property("ludraAlternate").toBool()) {
            item->setVisible(alternates);
            if (primary != nullptr) primary->setVisible(!alternates);
        } else {
            primary = item;
            primary->setVisible(true);
        }
    }
}

namespace {

// A right press on a row would select it, and the menu concerns the clicked
// row without changing the selection: the right button's presses and
// releases go no further than the table's viewport. The context-menu event
// that the press brings still comes.
class RightButtonKeepsSelection final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Qt sends a double-click event in place of the second press, so that type has to be
        // stopped as well.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void ConnectShortcutContextMenu(Window& window)
{
    QTableView* table = window.shortcutsTableView();
    table->viewport()->installEventFilter(new RightButtonKeepsSelection(table));
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, so the same point serves
    // to find the row and, mapped through the viewport, to place the menu.
    GuardedConnect(table, &QWidget::customContextMenuRequested, &window, [&window, table](const QPoint& at) {
        ShortcutContextMenuForClick(window, at).popup(table->viewport()->mapToGlobal(at));
    });
}
