/*
 * Decides which entries a click concerns, lists the menu items that suit them, and turns that list
 * into Qt actions. ContextualMenuItems works from an ActionContext alone and touches no window,
 * while PopulateContextualMenu supplies the context, builds the actions, validates them and
 * connects them to PerformWindowAction by name. The action name ties the two halves together: it
 * marks separators by being empty, and it names the command to run. Items that act on the clicked
 * entries also carry their coded indexes as a property.
 */
#include "ui/transfer/contextual_menu.h"

#include "core/localized_string.h"
#include "ui/guarded_connect.h"
#include "engine/browse/selection.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "system/application_ref.h"
#include "types/standard_types.h"
#include "ui/menu_helpers.h"
#include "ui/transfer/action_engine.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_actions.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

namespace {

void Add(std::vector<ContextualItem>& items, const std::string& action, const std::string& title, bool rows = false)
{
    // The last field, submenu, is false here; the one item that opens a submenu is pushed directly
    // instead.
    items.push_back({action, title, rows, false});
}

// A default item has an empty action, which is the mark Condense and PopulateContextualMenu look
// for.
void Separator(std::vector<ContextualItem>& items) { items.push_back({}); }

// No separator at either end, none doubled.
void Condense(std::vector<ContextualItem>& items)
{
    // Help, separator, separator, Paste, separator comes out as Help, separator, Paste: the second
    // separator is dropped in the loop, the last by the trimming after it.
    std::vector<ContextualItem> kept;
    for (const ContextualItem& item : items) {
        if (item.action.empty() && (kept.empty() || kept.back().action.empty())) continue;
        kept.push_back(item);
    }
    while (!kept.empty() && kept.back().action.empty()) kept.pop_back();
    items = std::move(kept);
}

}  // namespace

std::set<int> ContextualMenuRows(int clickedRow, const std::set<int>& selectedRows)
{
    if (clickedRow < 0) return {};
    // With rows 2 and 3 selected, a click on 3 gives both, while a click on 5 gives 5 alone and
    // leaves the selection set as it was.
    if (selectedRows.count(clickedRow) != 0) return selectedRows;
    return {clickedRow};
}

std::vector<ContextualItem> ContextualMenuItems(const ActionContext& c)
{
    // Groups add their separators without checking whether anything came before or follows, so
    // Condense has to run last, after the final item.
    std::vector<ContextualItem> items;
    Add(items, "help", LocalizedString("Transfer Window Help", "Contextual menu item"));
    Separator(items);
    if (c.listed) {
        // The copy item copies web addresses when mapped, unless the user
        // prefers server addresses; its alternate copies the other kind.
        // Unmapped, both would copy server addresses: one item does.
        const bool several = c.Multiple();
        if (c.mapped) {
            Add(items, "copy", c.copyServerAddresses ? CopyServerTitle(several) : CopyWebTitle(several), true);
            Add(items, "copyAlternative", c.copyServerAddresses ? CopyWebTitle(several) : CopyServerTitle(several),
                true);
        } else {
            Add(items, "copy", CopyServerTitle(several), true);
        }
    }
    Add(items, "paste", LocalizedString("Paste", "Contextual menu item"));
    if (c.Ready() && c.AllFiles()) Add(items, "duplicate", LocalizedString("Duplicate", "Contextual menu item"), true);
    if (c.Connected()) Add(items, "cloneWindow", LocalizedString("Clone Window", "Contextual menu item"));
    if (c.Ready()) Add(items, "refresh", LocalizedString("Refresh", "Contextual menu item"));
    if (c.Connected()) {
        Separator(items);
        Add(items, "newShortcut", LocalizedString("New Shortcut…", "Contextual menu item"));
    }
    if (c.Ready() && c.NonEmpty()) {
        Separator(items);
        Add(items, "get", LocalizedString("Get", "Get command"), true);
        Add(items, "getAs", LocalizedString("Get As…", "Get command"), true);
        // AllFiles being false for a single entry is what lets this item in; with two or more
        // entries it is left out whatever they are.
        if (c.entryCount == 1 && !c.AllFiles())
            Add(items, "openFolder", LocalizedString("Open Folder", "Contextual menu item"), true);
    }
    if (c.Ready()) {
        Separator(items);
        Add(items, "newFolder", LocalizedString("New Folder…", "Contextual menu item"));
    }
    Separator(items);
    const bool viewable = c.Ready() && c.NonEmpty() && !c.AnyFolder();
    // While Quick Look is open the item closes it, whatever the entries are, and so carries no
    // rows. Otherwise it needs entries that can be viewed and takes them along.
    if (c.quickLookShowing) {
        Add(items, "quicklook", LocalizedString("Close Quick Look", "Quick Look command"));
    } else if (viewable) {
        Add(items, "quicklook", LocalizedString("Quick Look", "Quick Look command"), true);
    }
    if (viewable) {
        Add(items, "viewAsText", LocalizedString("View as Text", "Contextual menu item"), true);
        Add(items, "edit", LocalizedString("Edit", "Edit command"), true);
        Add(items, "editWith", LocalizedString("Edit With…", "Contextual menu item"), true);
        // The final true makes PopulateContextualMenu build a submenu for this item rather than a
        // plain action.
        items.push_back({"editWithSubmenu", LocalizedString("Edit With", "Contextual menu item"), true, true});
    }
    if (c.Ready() && c.NonEmpty()) Add(items, "getInfo", LocalizedString("Get Info", "Contextual menu item"), true);
    if (c.listed) {
        Add(items, "webview", ActionTitle("webview", c), true);
        // Unmapped, "WebView…" above already sets the mapping up.
        if (c.mapped) Add(items, "webviewEdit", LocalizedString("WebView…", "WebView command"), true);
    }
    if (c.Ready() && c.NonEmpty()) Add(items, "deleteSelected", ActionTitle("deleteSelected", c), true);
    Condense(items);
    return items;
}

namespace {

// The editors every row's type offers, the one they share first; choosing
// one edits the rows with it, "Other…" asks for any application.
void FillEditWithMenu(QMenu& editors, TransferWindowController& window, const std::set<int>& codedIndexes)
{
    std::set<int> rows;
    // The engine calls below take these indexes shifted up by one, so {0, 4} becomes {1, 5}. The
    // same shifted set is captured for the edit command and must not be shifted again.
    for (const int coded : codedIndexes) rows.insert(coded + 1);
    std::vector<AbstractType> types;
    // Without a record the list of types stays empty, and the menu is filled from that.
    if (TransferWindow* tw = window.Record()) {
        CodedFFnameList names;
        get_names_at_indexes(tw, rows, names);
        for (int index = 1; index <= names.Count(); ++index) {
            CodedFFname entry;
            if (names.Get(index, entry)) types.push_back(AbstractType::TypeForFileName(entry.name, StandardTypes::Data()));
        }
    }
    std::vector<Utilities::ApplicationRef> offered;
    for (const auto& [label, application] : AbstractType::GetCommonEditors(types)) offered.push_back(application);
    // The handlers run later, when an item is chosen. QPointer turns null if the controller has
    // been destroyed by then, and the rows are captured by value because the set is local.
    QPointer<TransferWindowController> target = &window;
    Utilities::populateEditorMenu(
        editors, nullptr, offered, AbstractType::GetCommonEditor(types), std::nullopt, &editors,
        [target, rows](QAction* item) {
            const QUrl url = item->data().toUrl();
            if (!target || !url.isLocalFile()) return;
            // The record is asked for again at the time of the choice, since the window may no
            // longer have the one used to fill the menu.
            TransferWindow* tw = target->Record();
            if (tw == nullptr) return;
            auto editor = std::make_shared<const Utilities::ApplicationRef>(
                Utilities::FileRef(url.toLocalFile().toStdString(), false));
            ActionEngine().SelectionCommand(cmd_Edit, tw, rows, cmd_flag::edit_with_type_editor, false, editor);
        },
        [target](QAction* other) {
            if (target) PerformWindowAction(*target, "editWithOtherChosen", other);
        },
        true, true);
}

}  // namespace

void PopulateContextualMenu(QMenu& menu, TransferWindowController& window, const std::set<int>& codedIndexes)
{
    menu.clear();
    const ActionContext context = ActionContextFor(window.Record(), codedIndexes);
    // Two contexts are needed because the click may concern a row outside the selection. Items
    // that carry rows are validated against the menu's entries, the others against what is
    // selected in the window.
    const ActionContext selection = ActionContextFor(window.Record(), window.SelectedCodedIndexes());
    QVariantList rows;
    // These are the coded indexes unshifted, unlike the set FillEditWithMenu passes to the engine.
    for (const int coded : codedIndexes) rows.push_back(coded);
    for (const ContextualItem& item : ContextualMenuItems(context)) {
        if (item.action.empty()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.submenu) {
            QMenu* editors = menu.addMenu(QString::fromStdString(item.title));
            editors->setObjectName("editWithMenu");
            action = editors->menuAction();
            FillEditWithMenu(*editors, window, codedIndexes);
            // The last action is taken to be "Other…", so populateEditorMenu has to keep adding it
            // at the end. It gets the rows here because its handler passes only the action on to
            // PerformWindowAction.
            QAction* other = editors->actions().value(editors->actions().size() - 1);
            other->setObjectName("editWithOtherChosenContextItem");
            other->setProperty(kActionNameProperty, "editWithOtherChosen");
            other->setProperty(kActionRowsProperty, rows);
        } else {
            action = menu.addAction(QString::fromStdString(item.title));
            // The name is copied because the item belongs to a list that is gone once the loop
            // ends. The window is captured by reference, so it has to outlive the connection.
            const std::string name = item.action;
            GuardedConnect(action, &QAction::triggered, &menu,
                           [&window, action, name] { PerformWindowAction(window, name, action); });
        }
        // Object names follow from the action, as in "refreshContextItem" for "refresh", so
        // renaming an action also changes how its menu item is found.
        action->setObjectName(QString::fromStdString(item.action + "ContextItem"));
        action->setProperty(kActionNameProperty, QString::fromStdString(item.action));
        if (item.carriesRows) action->setProperty(kActionRowsProperty, rows);
        ValidateWindowAction(window, *action, item.carriesRows ? context : selection);
        // The builder's titles stand (copy and WebView titles depend on it).
        action->setText(QString::fromStdString(item.title));
    }
}
