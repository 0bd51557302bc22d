/*
 * Finds window actions by name, runs them, and sets the state of the menu and toolbar items that
 * stand for them. ActionContextFor gathers the facts about window and entries that the enabling
 * and title rules read. Running and validating both pass the name through ActionForModifiers with
 * the keys held at that moment, so an item is enabled by the rules of the same variant that a
 * click would run.
 */
#include "ui/transfer/window_actions.h"

#include "engine/browse/navigation.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "ui/transfer/action_engine.h"
#include "ui/transfer/quick_look_glue.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/web_view.h"

#include <QAction>
#include <QGuiApplication>

namespace {

// Coded indexes count from 0 and listing rows from 1, so {0, 4} becomes {1, 5}.
std::set<int> ListingRows(const std::set<int>& codedIndexes)
{
    std::set<int> rows;
    for (const int coded : codedIndexes) rows.insert(coded + 1);
    return rows;
}

// Also true when an earlier listing was valid, or while a new one is being fetched and the working
// directory is already valid.
bool Listed(const TransferWindow* tw)
{
    return tw->file_list_valid || tw->file_list_was_valid ||
           (tw->ludra_state == WindowState::GETTING_LIST && tw->work_dir_valid);
}

bool HasParent(TransferWindow* tw)
{
    if (tw->ludra_state == WindowState::NOT_CONNECTED) return false;
    ItemAccessSpecPtr folder = Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(tw, true);
    return folder && folder->GetRemoteItemSpec()->GetParent();
}

std::string NameOf(const QAction& item) { return item.property(kActionNameProperty).toString().toStdString(); }

}  // namespace

// The result points into the table that TransferWindowActions returns; it is null for a name the
// table lacks.
const WindowAction* FindWindowAction(const std::string& name)
{
    for (const WindowAction& action : TransferWindowActions())
        if (name == action.name) return &action;
    return nullptr;
}

ActionContext ActionContextFor(TransferWindow* tw, const std::set<int>& codedIndexes)
{
    ActionContext context;
    context.powerUserAsync = PowerUserAsync.Get();
    context.copyServerAddresses = CopyLudraAddresses.Get();
    context.quickLookShowing = IsQuickLookShowing();
    // Without a window, just the preferences and the Quick Look state are filled in; the other
    // facts keep their defaults.
    if (tw == nullptr) return context;
    context.hasWindow = true;
    context.state = tw->ludra_state;
    context.authentication = tw->connection_type;
    const std::set<int> rows = ListingRows(codedIndexes);
    context.entries = SummarizeSelection(tw, rows);
    context.entryCount = int(codedIndexes.size());
    context.listed = Listed(tw);
    // The order counts: a throw leaves the facts not yet reached at their defaults. If HasParent
    // throws, the data channel fact stays set and the mapping is not looked up. canGoBack is read
    // after the catch, so it is set either way.
    try {
        context.dataChannelProtected = IsDataChannelProtected(tw);
        context.hasParent = HasParent(tw);
        context.mapped = context.listed && HasWebViewMapping(tw, rows);
    } catch (...) {
        // A folder that has no address yet offers neither.
    }
    context.canGoBack = history_can_go_back(tw);
    return context;
}

std::set<int> CodedIndexesFromSender(const TransferWindowController& window, const QAction* sender)
{
    if (sender != nullptr) {
        const QVariant rows = sender->property(kActionRowsProperty);
        // An empty list is still a valid property and means no entries; the selection is used when
        // the property is absent.
        if (rows.isValid()) {
            std::set<int> coded;
            for (const QVariant& row : rows.toList()) coded.insert(row.toInt());
            return coded;
        }
    }
    return window.SelectedCodedIndexes();
}

void PerformWindowAction(TransferWindowController& window, const std::string& name, QAction* sender)
{
    const Qt::KeyboardModifiers modifiers = ActionEngine().KeyboardModifiers();
    const std::string chosen =
        ActionForModifiers(name, (modifiers & Qt::AltModifier) != 0, (modifiers & Qt::ShiftModifier) != 0);
    const WindowAction* action = FindWindowAction(chosen);
    if (action == nullptr) return;
    ActionTarget target{window, CodedIndexesFromSender(window, sender), sender};
    action->run(target);
}

void ValidateWindowAction(TransferWindowController& window, QAction& item)
{
    ValidateWindowAction(window, item, ActionContextFor(window.Record(), CodedIndexesFromSender(window, &item)));
}

void ValidateWindowActions(TransferWindowController& window, const QList<QAction*>& items)
{
    const ActionContext selection = ActionContextFor(window.Record(), window.SelectedCodedIndexes());
    for (QAction* item : items) {
        if (item->property(kActionRowsProperty).isValid()) {
            ValidateWindowAction(window, *item);
        } else {
            ValidateWindowAction(window, *item, selection);
        }
    }
}

void ValidateWindowAction(TransferWindowController& window, QAction& item, const ActionContext& context)
{
    const std::string name = NameOf(item);
    // An item without the name property is left as it is.
    if (name.empty()) return;
    (void)window;
    const Qt::KeyboardModifiers modifiers = ActionEngine().KeyboardModifiers();
    const std::string chosen =
        ActionForModifiers(name, (modifiers & Qt::AltModifier) != 0, (modifiers & Qt::ShiftModifier) != 0);
    // Enabling follows the variant the modifiers chose, while the title changes just when they
    // left the name as it was.
    item.setEnabled(ActionEnabled(chosen, context));
    // Toolbar buttons keep their own titles; menu items follow the state.
    if (chosen == name) {
        const std::string title = ActionTitle(name, context);
        // An empty title means that the item keeps the one it has.
        if (!title.empty()) {
            item.setText(QString::fromStdString(title));
            item.setIconText(QString::fromStdString(title));
        }
    }
}
