/*
 * Carries out the editing commands of a shortcut list window by turning a selection into rows,
 * acting on the records there and marking the window dirty. Cut, copy and paste pass a
 * ShortcutArrayWrapper through the clipboard. The delete commands and the editor give control away
 * before they finish, so they hold the window in a QPointer and remember records, not just row
 * numbers. When control returns, the records are looked up in the list as it is then.
 */
#include "ui/shortcuts/shortcut_editing_commands.h"

#include "core/localized_string.h"
#include "engine/commands/commands.h"
#include "model/remote_item_spec.h"
#include "prefs/preferences_table.h"
#include "ui/alert_box.h"
#include "ui/shortcuts/collect_shortcuts.h"
#include "ui/shortcuts/shortcut_editor_window_controller.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_wrapper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <boost/format.hpp>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using Records = std::vector<ShortcutPtr>;

// The shortcuts of rows, each with the row it was taken from. A duplicated
// shortcut shares its record with its source, so one record may stand at
// several rows.
struct TakenRows {
    // Parallel to records: rows[i] is where records[i] stood, and both have the same length.
    ShortcutRows rows;
    Records records;
};

// Rows that yield no shortcut are left out of both vectors, so later code can use the records
// without null checks.
TakenRows TakeRows(const ShortcutListWindowController& window, const ShortcutRows& rows)
{
    TakenRows taken;
    for (const uint32_t row : rows) {
        if (ShortcutPtr shortcut = window.itemAtIndex(row)) {
            taken.rows.push_back(row);
            taken.records.push_back(shortcut);
        }
    }
    return taken;
}

// The rows that hold the taken shortcuts now, one row for each taken one:
// the row it was taken from while that row still holds its record, else
// another row holding that record and not counted yet. Shortcuts the list
// no longer holds are left out.
ShortcutRows RowsNow(const ShortcutListWindowController& window, const TakenRows& taken)
{
    // A set keeps a row from being counted twice and gives the result in ascending order.
    std::set<uint32_t> rows;
    std::vector<size_t> moved;
    // Unmoved shortcuts claim their rows before moved ones search. Say record A was taken from
    // rows 0 and 1 and the list now reads B, A, A: row 1 is kept first, then the other A finds row
    // 2. In a single pass the first A would claim row 1, the second would claim it again, and row
    // 2 would be missed.
    for (size_t index = 0; index < taken.records.size(); ++index) {
        if (window.itemAtIndex(taken.rows[index]) == taken.records[index]) {
            rows.insert(taken.rows[index]);
        } else {
            moved.push_back(index);
        }
    }
    for (const size_t index : moved) {
        for (uint32_t row = 0; row < window.count(); ++row) {
            if (rows.count(row) == 0 && window.itemAtIndex(row) == taken.records[index]) {
                rows.insert(row);
                // One row for each taken shortcut: further copies of the record that were not
                // selected stay in the list.
                break;
            }
        }
    }
    return ShortcutRows(rows.begin(), rows.end());
}

void RemoveTaken(ShortcutListWindowController& window, const TakenRows& taken)
{
    // The rows are worked out at the moment of removal, as those noted when the sheet opened may
    // hold other shortcuts by now.
    window.deleteItems(RowsNow(window, taken));
    window.markDirty();
}

// Each record once: the copies of a duplicated shortcut name one remote item.
Records Distinct(const Records& records)
{
    // Compares pointers, not contents, and keeps the order of first appearance: A, B, A gives A,
    // B.
    Records distinct;
    for (const ShortcutPtr& shortcut : records)
        if (std::find(distinct.begin(), distinct.end(), shortcut) == distinct.end()) distinct.push_back(shortcut);
    return distinct;
}

bool NamesRemoteItem(const ShortcutPtr& shortcut)
{
    // An empty path means the shortcut names no item on the server that could be deleted along
    // with it.
    return !shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetPath().empty();
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// A warning sheet on the list window, answered on a later turn.
QMessageBox* BeginDeleteSheet(ShortcutListWindowController& window, const std::string& message,
                              const std::string& explanation, const std::string& first,
                              const std::optional<std::string>& third, std::function<void(int)> answer)
{
    // The confirming choice is the first button and Cancel the second; the answer handlers test
    // only for the first and third, so Cancel changes nothing.
    ui_alerts::AlertBox alert = ui_alerts::MakeAlertBox(
        QMessageBox::Warning, Text(message), Text(explanation), std::nullopt, Text(first),
        Text(LocalizedString("Cancel", "Delete shortcut confirmation sheet cancel button")), &window);
    if (third) ui_alerts::AddThirdButton(alert, Text(*third));
    ui_alerts::BeginSheet(alert, std::move(answer));
    // The box is returned while its sheet is still unanswered.
    return alert.box;
}

}  // namespace

namespace ShortcutEditingCommands {

// ---- Cut and copy ----

void cutOrCopy(ShortcutListWindowController& window, const QObject* sender, bool cut, bool preferWebURLs)
{
    // The same rows serve the collecting and the removal, so a cut takes out the rows it put on
    // the clipboard.
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    if (rows.empty()) return;
    std::unique_ptr<ShortcutArrayWrapper> wrapper = collectShortcutsFromSelection(window, rows, preferWebURLs);
    // The clipboard takes ownership of the wrapper, hence release. It is filled before a cut
    // removes anything from the list.
    QGuiApplication::clipboard()->setMimeData(wrapper.release());
    if (!cut) return;
    window.deleteItems(rows);
    window.markDirty();
}

// A cut asks for web URLs whatever CopyLudraAddresses says.
void cut(ShortcutListWindowController& window, const QObject* sender) { cutOrCopy(window, sender, true, true); }

void copy(ShortcutListWindowController& window, const QObject* sender)
{
    // The preference decides which form a plain copy gives, and copyAlternative gives the other:
    // with it on, this passes false and copyAlternative true.
    cutOrCopy(window, sender, false, !CopyLudraAddresses.Get());
}

void copyAlternative(ShortcutListWindowController& window, const QObject* sender)
{
    cutOrCopy(window, sender, false, CopyLudraAddresses.Get());
}

void copyLudraAddress(ShortcutListWindowController& window, const QObject* sender)
{
    cutOrCopy(window, sender, false, false);
}

// ---- Paste ----

namespace {

std::unique_ptr<ShortcutArrayWrapper> pastedItems()
{
    // The clipboard keeps ownership of this data; it is only read here.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) return nullptr;
    return ShortcutArrayWrapper::readFrom(*data);
}

}  // namespace

bool canPaste()
{
    const std::unique_ptr<ShortcutArrayWrapper> pasted = pastedItems();
    return pasted && !pasted->shortcuts().empty();
}

void paste(ShortcutListWindowController& window)
{
    const std::unique_ptr<ShortcutArrayWrapper> pasted = pastedItems();
    if (!pasted) return;
    // Entries that yield no shortcut are skipped, and the others are appended in clipboard order.
    for (const ShortcutWrapper& wrapper : pasted->shortcuts())
        if (ShortcutPtr shortcut = wrapper.shortcut()) window.appendShortcut(shortcut);
    window.markDirty();
}

// ---- Delete ----

QMessageBox* deleteRows(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    if (rows.empty()) return nullptr;
    // Copied into the answer handler below, which also keeps the records alive until the sheet is
    // answered.
    const TakenRows taken = TakeRows(window, rows);
    const Records& records = taken.records;
    const std::string message =
        records.size() == 1
            ? (boost::format(LocalizedString("Are you sure you want to delete the shortcut \"%1%\"?",
                                             "Confirm deleting one shortcut; %1% = shortcut name")) %
               records.front()->GetName())
                  .str()
            : LocalizedString("Are you sure you want to delete the selected shortcuts?",
                              "Confirm deleting multiple shortcuts");
    // Turns null if the window is destroyed while the sheet is open; the answer then does nothing.
    const QPointer<ShortcutListWindowController> list(&window);
    return BeginDeleteSheet(
        window, message,
        LocalizedString("This action cannot be undone.",
                        "Delete confirmation sheet for shortcuts: alert explanation text"),
        LocalizedString("Delete", "Delete shortcut confirmation sheet delete button"), std::nullopt,
        [list, taken](int answer) {
            if (list && answer == ui_alerts::kFirstButtonReturn) RemoveTaken(*list, taken);
        });
}

QMessageBox* deleteSelected(ShortcutListWindowController& window, const QObject* sender)
{
    // The choice of sheet rests on the table's selection, not on the sender's rows.
    const TakenRows taken = TakeRows(window, window.selectedRows());
    const Records& records = taken.records;
    // Also true for an empty selection, which leaves it to deleteRows to look at the sender's
    // rows. A single shortcut with a remote path is enough for the three-button sheet.
    if (std::none_of(records.begin(), records.end(), NamesRemoteItem)) return deleteRows(window, sender);
    const bool one = records.size() == 1;
    const std::string message =
        one ? (boost::format(LocalizedString("Do you want to delete only the shortcut \"%1%\", or also delete the "
                                             "remote item or items it refers to?",
                                             "Delete shortcut or shortcut + remote items confirmation sheet: alert "
                                             "text; %1% = shortcut name")) %
               records.front()->GetName())
                  .str()
            : LocalizedString("Do you want to delete only the selected shortcuts, or also delete the remote items "
                              "they refer to?",
                              "Delete shortcuts or shortcuts + remote items confirmation sheet: alert text");
    // One key serves both cases; only the note passed along with it differs.
    const char* explanationKey = "This action cannot be undone. If you choose to delete the remote items, files and "
                                 "folders will be permanently deleted from the server.";
    const std::string explanation =
        one ? LocalizedString(explanationKey,
                              "Delete shortcut or shortcut + remote items confirmation sheet: alert explanation text")
            : LocalizedString(explanationKey, "Delete shortcuts or shortcuts + remote items confirmation sheet: alert "
                                              "explanation text");
    const std::string deleteOnly =
        one ? LocalizedString("Delete only shortcut", "Delete shortcut or shortcut + remote items confirmation sheet: "
                                                      "only delete shortcut (not remote items) button")
            : LocalizedString("Delete only shortcuts", "Delete shortcuts or shortcuts + remote items confirmation "
                                                       "sheet: only delete shortcuts (not remote items) button");
    const std::string deleteRemote =
        one ? LocalizedString("Delete shortcut and remote items", "Delete shortcut or shortcut + remote items "
                                                                  "confirmation sheet: delete shortcut and remote "
                                                                  "items button")
            : LocalizedString("Delete shortcuts and remote items", "Delete shortcuts or shortcuts + remote items "
                                                                   "confirmation sheet: delete shortcuts and remote "
                                                                   "items button");
    const QPointer<ShortcutListWindowController> list(&window);
    // Here the first button removes just the shortcuts, and the third also deletes the remote
    // items.
    return BeginDeleteSheet(window, message, explanation, deleteOnly, deleteRemote, [list, taken](int answer) {
        // With the window gone, the remote items are left alone too.
        if (!list) return;
        if (answer == ui_alerts::kThirdButtonReturn) {
            // The remote items of exactly the shortcuts the sheet was shown
            // for, also of those a reload has taken out of the list since.
            ShortcutActionEngine::Installed().ShortcutsCommand(cmd_Delete, Distinct(taken.records), 0);
            // Works from the full set of taken rows, not the distinct records: a record taken from
            // two rows is sent to the engine once, but both rows go.
            RemoveTaken(*list, taken);
        } else if (answer == ui_alerts::kFirstButtonReturn) {
            RemoveTaken(*list, taken);
        }
    });
}

// ---- Duplicate, new and edit ----

void duplicate(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    if (rows.empty()) return;
    // TakeRows has gathered all the records before the first insert, so rows shifting during the
    // loop cannot change what is duplicated. The same pointer is inserted, so the copy shares its
    // source's record.
    for (const ShortcutPtr& shortcut : TakeRows(window, rows).records) window.insert(shortcut);
    window.markDirty();
}

void newShortcut(ShortcutListWindowController& window)
{
    // The window may be destroyed while the editor runs, so it is checked again before the insert.
    const QPointer<ShortcutListWindowController> list(&window);
    const ShortcutPtr made = NewShortcutInEditor();
    if (!made || !list) return;
    list->insert(made);
    list->markDirty();
}

void editShortcut(ShortcutListWindowController& window, const QObject* sender)
{
    const ShortcutRows rows = window.selectionFromIBActionSender(sender);
    // Only one shortcut is edited, even when several rows are selected. Holding it here lets
    // indexOf search for the same record afterwards.
    const ShortcutPtr edited = window.firstShortcutFromSelection(rows);
    if (!edited) return;
    const QPointer<ShortcutListWindowController> list(&window);
    const ShortcutPtr made = EditShortcutInEditor(Utilities::required_ptr<const Shortcut>(edited));
    // Without a result from the editor the list stays as it was and is not marked dirty.
    if (!made || !list) return;
    // The list may have been reloaded while the editor ran: the edited
    // record's row now, else a new row rather than another shortcut's.
    if (const int64_t row = list->indexOf(edited); row >= 0) {
        // Only the one row found gets the new record; other rows that shared the old one keep it.
        list->replaceItemAtIndex(uint32_t(row), made);
    } else {
        list->insert(made);
    }
    list->markDirty();
}

}  // namespace ShortcutEditingCommands
