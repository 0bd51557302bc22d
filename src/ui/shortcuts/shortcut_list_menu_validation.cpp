/*
 * Keeps a list window's commands, menu items and keys in step with the rows they would act on. One
 * static table drives this: building the menus turns its entries into actions that carry the
 * entry's name as a property, and validating, titling and running an item find the rules by that
 * name. Rows are read anew at each validation and again when an item is triggered, so a table
 * command runs only if its test passes at that moment. Building needs a bar that already holds the
 * application's menus, and a table view that already has its model and selection model.
 */
#include "ui/shortcuts/shortcut_list_menu_validation.h"

#include "core/localized_string.h"
#include "system/application_ref.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"
#include "ui/shortcuts/shortcut_editing_commands.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_save_copy.h"
#include "ui/shortcuts/shortcut_list_saving.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_selection_facts.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <map>
#include <memory>
#include <set>

namespace {

namespace E = ShortcutEditingCommands;
namespace A = ShortcutListActions;
using Window = ShortcutListWindowController;

// What the rules read about an item's rows.
struct RowFacts {
    bool any = false;
    bool several = false;
    bool folder = false;
    bool file = false;
};

RowFacts FactsOf(Window& window, const ShortcutRows& rows)
{
    RowFacts facts;
    GetShortcutSelectionFlags(window.bw(), rows, &facts.any, &facts.several, &facts.folder, &facts.file, nullptr);
    return facts;
}

bool QuickLookShowing() { return ShortcutActionEngine::Installed().IsQuickLookShowing(); }

ShortcutRows RowsOf(const Window& window, const QAction& item) { return window.selectionFromIBActionSender(&item); }

// An item without the property yields an empty name, which ValidateShortcutListItem takes as a
// sign to leave the item alone.
std::string NameOf(const QAction& item)
{
    return item.property(kShortcutListActionProperty).toString().toStdString();
}

// The file type of each shortcut's name, in row order; equal types stay.
std::vector<AbstractType> TypesOf(Window& window, const ShortcutRows& rows)
{
    std::vector<AbstractType> types;
    BookmarkWindowIterator iterator(window.bw(), rows);
    for (ShortcutPtr shortcut = iterator.Next(); shortcut; shortcut = iterator.Next()) {
        const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
        // A shortcut without a remote location is typed from an empty name rather than skipped, so
        // the result has one entry for each shortcut the iterator returns.
        types.push_back(AbstractType::TypeForFileName(location ? location->GetName() : std::string(),
                                                      StandardTypes::Data()));
    }
    return types;
}

// These wrappers give the commands one signature, so the table can hold plain function pointers;
// the sender is dropped where a command does not take it.
void Help(Window& window, QAction*) { window.help(); }
void SaveACopyAs(Window& window, QAction*) { ShortcutListSaving::saveACopyAs(window); }
void SaveShortcut(Window& window, QAction*) { ShortcutListSaving::saveShortcut(window); }
void Cut(Window& window, QAction* sender) { E::cut(window, sender); }
void Copy(Window& window, QAction* sender) { E::copy(window, sender); }
void CopyAlternative(Window& window, QAction* sender) { E::copyAlternative(window, sender); }
void CopyLudraAddress(Window& window, QAction* sender) { E::copyLudraAddress(window, sender); }
void Paste(Window& window, QAction*) { E::paste(window); }
void Delete(Window& window, QAction* sender) { E::deleteRows(window, sender); }
void DeleteSelected(Window& window, QAction* sender) { E::deleteSelected(window, sender); }
void Duplicate(Window& window, QAction* sender) { E::duplicate(window, sender); }
void SelectAll(Window& window, QAction*) { window.selectAll(true); }
void NewShortcut(Window& window, QAction*) { E::newShortcut(window); }
void EditShortcut(Window& window, QAction* sender) { E::editShortcut(window, sender); }
void Get(Window& window, QAction* sender) { A::get(window, sender); }
void GetAs(Window& window, QAction* sender) { A::getAs(window, sender); }
void GetOther(Window& window, QAction*) { A::getOther(window); }
void GetOtherAs(Window& window, QAction*) { A::getOtherAs(window); }
void OpenFolder(Window& window, QAction* sender) { A::openFolder(window, sender); }
void Put(Window& window, QAction* sender) { A::put(window, sender); }
void Quicklook(Window& window, QAction* sender) { A::quicklook(window, sender); }
void ViewAsText(Window& window, QAction* sender) { A::viewAsText(window, sender); }
void Edit(Window& window, QAction* sender) { A::edit(window, sender); }
void EditWith(Window& window, QAction* sender) { A::editWith(window, sender); }
void Webview(Window& window, QAction* sender) { A::webview(window, sender); }
void WebviewEdit(Window& window, QAction* sender) { A::webviewEdit(window, sender); }

}  // namespace

const std::vector<ShortcutListWindowAction>& ShortcutListWindowActions()
{
    using Q = QKeySequence;
    // The table lives as long as the program, so pointers into it stay valid. Its order is the
    // order of the items within each menu. Titles are only marked for translation here and
    // translated when an item is made.
    static const std::vector<ShortcutListWindowAction> kActions = {
        {"newShortcut", QT_TR_NOOP("New Shortcut…"), Q(), "File", NewShortcut},
        {"editShortcut", QT_TR_NOOP("Edit Shortcut…"), Q(), "File", EditShortcut},
        {"saveACopyAs", QT_TR_NOOP("Save a Copy As…"), Q(), "File", SaveACopyAs},
        {"saveShortcut", QT_TR_NOOP("Save Droplet Shortcut…"), Q(), "File", SaveShortcut},
        {"cut", QT_TR_NOOP("Cut"), Q(Q::Cut), "Edit", Cut},
        {"copy", QT_TR_NOOP("Copy"), Q(Q::Copy), "Edit", Copy},
        {"copyAlternative", QT_TR_NOOP("Copy With Ludra Address"), Q(), "Edit", CopyAlternative},
        {"copyLudraAddress", QT_TR_NOOP("Copy With Ludra Address"), Q(), nullptr, CopyLudraAddress},
        {"paste", QT_TR_NOOP("Paste"), Q(Q::Paste), "Edit", Paste},
        {"delete", QT_TR_NOOP("Delete…"), Q(Q::Delete), "Edit", Delete},
        {"duplicate", QT_TR_NOOP("Duplicate"), Q(), "Edit", Duplicate},
        {"selectAll", QT_TR_NOOP("Select All"), Q(Q::SelectAll), "Edit", SelectAll},
        {"get", QT_TR_NOOP("Get"), Q(Qt::CTRL | Qt::Key_G), "Remote", Get},
        {"getAs", QT_TR_NOOP("Get As…"), Q(Qt::CTRL | Qt::ALT | Qt::Key_G), "Remote", GetAs},
        {"getOther", QT_TR_NOOP("Get Other…"), Q(), "Remote", GetOther},
        {"getOtherAs", QT_TR_NOOP("Get Other As…"), Q(), "Remote", GetOtherAs},
        {"openFolder", QT_TR_NOOP("Open Folder"), Q(), "Remote", OpenFolder},
        {"put", QT_TR_NOOP("Put…"), Q(), "Remote", Put},
        {"quicklook", QT_TR_NOOP("Quick Look"), Q(), "Remote", Quicklook},
        {"viewAsText", QT_TR_NOOP("View As Text"), Q(), "Remote", ViewAsText},
        {"edit", QT_TR_NOOP("Edit"), Q(), "Remote", Edit},
        {"editWith", QT_TR_NOOP("Edit With…"), Q(), "Remote", EditWith},
        {"webview", QT_TR_NOOP("WebView"), Q(), "Remote", Webview},
        {"webviewEdit", QT_TR_NOOP("WebView…"), Q(), "Remote", WebviewEdit},
        {"deleteSelected", QT_TR_NOOP("Delete Items…"), Q(), "Remote", DeleteSelected},
        {"help", QT_TR_NOOP("Shortcut List Help"), Q(), "Help", Help},
    };
    return kActions;
}

// Null for a name the table lacks. The editors submenu's name is one of these: it has an enabling
// rule but no entry, and so no command to run.
const ShortcutListWindowAction* FindShortcutListWindowAction(const std::string& name)
{
    for (const ShortcutListWindowAction& action : ShortcutListWindowActions())
        if (name == action.name) return &action;
    return nullptr;
}

// The tests that need no row facts come first, and the rows are examined only for names whose rule
// depends on them. With any, several and folder set, for example, cut is enabled, while edit fails
// on the folder and openFolder on the number of rows.
bool ShortcutListActionEnabled(Window& window, const std::string& name, const ShortcutRows& rows)
{
    // Duplicate copies rows: with none it has nothing to copy.
    static const std::set<std::string> kOnAny = {"cut",       "copy",    "copyAlternative", "copyLudraAddress",
                                                 "delete",    "webview", "webviewEdit",     "editShortcut",
                                                 "duplicate"};
    static const std::set<std::string> kOnNonFolders = {"viewAsText", "edit", "editWith", kEditWithSubmenuAction};
    if (name == "paste") return E::canPaste();
    if (name == "selectAll") return window.count() != 0;
    // Never in a document window, which saves through its document.
    if (name == "saveACopyAs") return ShortcutListSaving::canSaveACopy(window);
    const bool asksFacts = kOnAny.count(name) != 0 || kOnNonFolders.count(name) != 0 || name == "put" ||
                           name == "quicklook" || name == "openFolder" || name == "saveShortcut";
    // The remaining table entries are enabled whatever the rows are. With nothing selected, get
    // stays enabled and only its title changes, to "Get…". A name unknown to the table is
    // disabled.
    if (!asksFacts) return FindShortcutListWindowAction(name) != nullptr || name == kEditWithSubmenuAction;
    // While Quick Look is showing, the same item is titled "Close Quick Look", so it must stay
    // enabled even when the rows would not allow opening it.
    if (name == "quicklook" && QuickLookShowing()) return true;
    const RowFacts f = FactsOf(window, rows);
    if (kOnAny.count(name) != 0) return f.any;
    if (kOnNonFolders.count(name) != 0) return f.any && !f.folder;
    // A shortcut may be known neither as a file nor as a folder. Such a single row passes here and
    // for quicklook, which rule out only the wrong kind, but not for openFolder, which needs a
    // known folder.
    if (name == "put" || name == "saveShortcut") return f.any && !f.several && !f.file;
    if (name == "quicklook") return f.any && !f.several && !f.folder;
    return f.folder && !f.several;  // openFolder
}

std::string ShortcutListActionTitle(Window& window, const std::string& name, const ShortcutRows& rows)
{
    const auto text = [](const char* english) { return LocalizedString(english, ""); };
    if (name == "copy") return text("Copy");
    if (name == "copyAlternative") return text("Copy With Ludra Address");
    if (name == "getAs") return text("Get As…");
    if (name == "edit") return text("Edit");
    if (name == "saveShortcut") return text("Save Droplet Shortcut…");
    if (name == "quicklook") return QuickLookShowing() ? text("Close Quick Look") : text("Quick Look");
    if (name == "webview") return SelectedShortcutsHaveWebURLs(window.bw()) ? text("WebView") : text("WebView…");
    const bool asksFacts = name == "get" || name == "getOther" || name == "getOtherAs" || name == "deleteSelected";
    if (!asksFacts) return {};
    const RowFacts f = FactsOf(window, rows);
    if (name == "get") return f.any ? text("Get") : text("Get…");
    if (name == "getOther") return f.any ? text("Get Other…") : text("Get…");
    if (name == "getOtherAs") return f.any ? text("Get Other As…") : text("Get As…");
    // The singular is for exactly one row: none gives "Delete Items…", one gives "Delete Item…"
    // and three give "Delete Items…" again.
    return f.any && !f.several ? text("Delete Item…") : text("Delete Items…");
}

void FillShortcutEditorsMenu(QMenu& menu, Window& window, const ShortcutRows& rows)
{
    // The same menu is filled again at each validation that finds the submenu enabled, so the
    // previous editors have to go first.
    menu.clear();
    const std::vector<AbstractType> types = TypesOf(window, rows);
    std::vector<Utilities::ApplicationRef> offered;
    for (const auto& [label, application] : AbstractType::GetCommonEditors(types)) offered.push_back(application);
    // The callbacks run when an editor is chosen, by which time the window may be gone, hence the
    // guarded pointer. They hold a copy of the rows, so the choice applies to the rows the menu
    // was filled for, even if the selection has changed since.
    QPointer<Window> target = &window;
    Utilities::populateEditorMenu(
        menu, nullptr, offered, AbstractType::GetCommonEditor(types), std::nullopt, &menu,
        [target, rows](QAction* item) {
            // The item's data is expected to be the application's file URL; an item with anything
            // else there does nothing.
            const QUrl url = item->data().toUrl();
            if (!target || !url.isLocalFile()) return;
            A::editWithChosen(*target, rows,
                              std::make_shared<const Utilities::ApplicationRef>(
                                  Utilities::FileRef(url.toLocalFile().toStdString(), false)));
        },
        [target, rows](QAction*) {
            if (target) A::editWithOtherChosen(*target, rows);
        },
        true, true);
}

bool ValidateShortcutListItem(Window& window, QAction& item)
{
    const std::string name = NameOf(item);
    if (name.empty()) return false;
    const ShortcutRows rows = RowsOf(window, item);
    const bool enabled = ShortcutListActionEnabled(window, name, rows);
    item.setEnabled(enabled);
    // The submenu's item leaves before the titling below, so it keeps the title it was made with.
    // It is filled only when enabled.
    if (name == kEditWithSubmenuAction) {
        // The submenu offers the editors of the table's selected shortcuts.
        if (enabled && item.menu() != nullptr) FillShortcutEditorsMenu(*item.menu(), window, window.selectedRows());
        return enabled;
    }
    const std::string title = ShortcutListActionTitle(window, name, rows);
    if (!title.empty()) item.setText(QString::fromStdString(title));
    return enabled;
}

void PerformShortcutListAction(Window& window, const std::string& name, QAction* sender)
{
    const ShortcutListWindowAction* action = FindShortcutListWindowAction(name);
    // The editors submenu's name also ends here, as it has no table entry; its choices run through
    // the callbacks set in FillShortcutEditorsMenu.
    if (action == nullptr) return;
    // A key may fire after the selection changed: the test is read again.
    const ShortcutRows rows = sender != nullptr ? RowsOf(window, *sender) : window.selectedRows();
    if (!ShortcutListActionEnabled(window, name, rows)) return;
    action->run(window, sender);
}

namespace {

// Removes the application's items of the menu that the window's table
// offers itself.
void RemoveApplicationItemsOfTable(QMenu& menu)
{
    // The loop walks its own copy of the list, so deleting an item, which also takes it out of the
    // menu, does not upset it.
    for (QAction* item : menu.actions()) {
        const QString name = item->property("ludraApplicationAction").toString();
        // The name is looked up in the whole table, not just among the entries for this menu.
        // Separators and items without the property stay.
        if (!name.isEmpty() && FindShortcutListWindowAction(name.toStdString()) != nullptr) delete item;
    }
}

QMenu* MenuTitled(QMenuBar& bar, const char* title)
{
    // The match is on the object name, not on the visible title, so translation does not affect
    // it: "File" looks for "fileMenu".
    const QString objectName = QString(title).toLower() + "Menu";
    for (QAction* entry : bar.actions())
        if (entry->menu() != nullptr && entry->menu()->objectName() == objectName) return entry->menu();
    return nullptr;
}

QAction* MakeWindowItem(Window& window, const ShortcutListWindowAction& entry, QObject* owner)
{
    auto* item = new QAction(QObject::tr(entry.title), owner);
    item->setObjectName(QString(entry.name) + "Action");
    // This property ties the item to its table entry. Without it, validation would pass over the
    // item and its title and enabled state would stay as made.
    item->setProperty(kShortcutListActionProperty, QString(entry.name));
    item->setShortcut(entry.shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
    const std::string name = entry.name;
    GuardedConnect(item, &QAction::triggered, &window,
                   [&window, item, name] { PerformShortcutListAction(window, name, item); });
    return item;
}

}  // namespace

void BuildShortcutListMenus(Window& window, QMenuBar& bar)
{
    // Holds the window item placed last in each menu, so that the next one can go right after it.
    // A menu is absent until its first item arrives.
    std::map<QMenu*, QAction*> firstOfMenu;
    std::vector<QAction*> items;
    for (const ShortcutListWindowAction& entry : ShortcutListWindowActions()) {
        if (entry.menu == nullptr) continue;
        QMenu* menu = MenuTitled(bar, entry.menu);
        // An entry whose menu is not in the bar gets no item, and therefore no key either.
        if (menu == nullptr) continue;
        // The window's own items replace the application's of their names.
        if (firstOfMenu.count(menu) == 0) RemoveApplicationItemsOfTable(*menu);
        QAction* item = MakeWindowItem(window, entry, &window);
        // The window's items stand ahead of the application's, after a line.
        auto [first, inserted] = firstOfMenu.try_emplace(menu, nullptr);
        QAction* before = nullptr;
        if (inserted) {
            // The first item goes ahead of a separator put before the application's first
            // remaining item. An empty menu gives null here, so no separator is made and the item
            // is appended.
            before = menu->actions().value(0);
            if (before != nullptr) before = menu->insertSeparator(before);
        } else {
            // Later items go directly after the previous one. A menu holding only X becomes
            // newShortcut, separator, X; for editShortcut the previous item is at 0, so it is
            // inserted before the separator at 1.
            const QList<QAction*> list = menu->actions();
            const qsizetype at = list.indexOf(first->second);
            before = at + 1 < list.size() ? list[at + 1] : nullptr;
        }
        menu->insertAction(before, item);
        first->second = item;
        window.addAction(item);
        items.push_back(item);
        if (std::string(entry.name) == "editWith") {
            // The editors submenu follows "Edit With…".
            auto* editors = new QMenu(QObject::tr("Edit With"), menu);
            editors->setObjectName("editWithSubmenu");
            editors->setAccessibleName(QObject::tr("Edit With"));
            // This action is not added to the items validated on each change, so the editors are
            // looked up only when the menu that holds it opens.
            QAction* holder = editors->menuAction();
            holder->setObjectName("editWithSubmenuAction");
            holder->setProperty(kShortcutListActionProperty, QString(kEditWithSubmenuAction));
            const QList<QAction*> list = menu->actions();
            const qsizetype at = list.indexOf(item);
            menu->insertAction(at + 1 < list.size() ? list[at + 1] : nullptr, holder);
            // The next entry must follow the submenu; otherwise it would land between "Edit With…"
            // and its editors.
            first->second = holder;
        }
    }
    for (QAction* entry : bar.actions()) {
        QMenu* menu = entry->menu();
        if (menu == nullptr) continue;
        GuardedConnect(menu, &QMenu::aboutToShow, &window, [&window, menu] {
            // The property check leaves the application's own items untouched. Validating on
            // opening also picks up state that none of the signals connected below report, such as
            // whether Quick Look is showing.
            for (QAction* item : menu->actions())
                if (item->property(kShortcutListActionProperty).isValid()) ValidateShortcutListItem(window, *item);
        });
    }
    // A disabled item's key does nothing, so the keys follow whatever their
    // tests read without waiting for a menu to open: the selection, the
    // rows of the list and the clipboard.
    const auto validateAll = [&window, items] {
        for (QAction* item : items) ValidateShortcutListItem(window, *item);
    };
    // The connections are made to the model and selection model the view has now. If either were
    // replaced later, its successor would have to be connected too.
    QAbstractItemView* table = window.shortcutsTableView();
    GuardedConnect(table->selectionModel(), &QItemSelectionModel::selectionChanged, &window, validateAll);
    QAbstractItemModel* rows = table->model();
    // A reset clears the selection without a selectionChanged signal, so the model's own signal is
    // needed to disable items that lost their rows.
    GuardedConnect(rows, &QAbstractItemModel::modelReset, &window, validateAll);
    GuardedConnect(rows, &QAbstractItemModel::rowsInserted, &window, validateAll);
    GuardedConnect(rows, &QAbstractItemModel::rowsRemoved, &window, validateAll);
    GuardedConnect(rows, &QAbstractItemModel::layoutChanged, &window, validateAll);
    // Editing a shortcut in place can change what its row allows while the selection stays the
    // same.
    GuardedConnect(rows, &QAbstractItemModel::dataChanged, &window, validateAll);
    GuardedConnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &window, validateAll);
    // New actions start out enabled, so the first pass cannot wait for a signal: cut, for example,
    // must be disabled at once when nothing is selected.
    validateAll();
}
