/*
 * Turns listing rows into a saved shortcut. SaveShortcutForRows takes one of two routes: an empty
 * set or a single folder goes to the droplet panel with its address, and other rows go to a file
 * dialog whose chosen path reaches SaveOldStyleShortcut. Both routes build their item specs with
 * SpecsFor and suggest the name from DefaultShortcutName. The file dialog answers after
 * SaveShortcutForRows has returned, so its handler holds the window's id and a copy of the rows,
 * not the window pointer.
 */
#include "ui/transfer/location_file_save.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/text_encoding.h"
#include "engine/browse/selection.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "model/item_access_writers.h"
#include "model/transfer_window_access.h"
#include "system/file_ref.h"
#include "transfer/format_codes.h"
#include "ui/guarded_connect.h"
#include "ui/transfer/later_window_services.h"
#include "ui/transfer/selected_item_specs.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QFileDialog>
#include <QTimer>

namespace {

std::string Replace(std::string text, const std::string& value)
{
    // Only the first "%1%" is replaced; a translation without one comes back unchanged.
    if (const size_t at = text.find("%1%"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

std::vector<ItemAccessSpecPtr> SpecsFor(TransferWindow* tw, const std::set<int>& rows)
{
    // An empty set means the folder shown, which gives a list of exactly one spec, requested
    // without its password.
    if (!rows.empty()) return Deprecated::ItemAccessSpecsForSelectedTransferWindowItems(tw, rows);
    return {Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_No, true)};
}

bool OneFolder(TransferWindow* tw, const std::set<int>& rows)
{
    // The size test comes first because begin() of an empty set must not be dereferenced.
    CodedFFname entry;
    return rows.size() == 1 && tw->file_list && tw->file_list->Get(*rows.begin(), entry) &&
           entry.code == FOLDER_FF_CODE;
}

}  // namespace

std::string DefaultShortcutName(TransferWindow* tw, const std::set<int>& rows)
{
    CodedFFname entry;
    // A single row that cannot be read from the listing falls through to the host name, as several
    // rows do. One row "notes" gives "notes shortcut".
    if (rows.size() == 1 && tw->file_list && tw->file_list->Get(*rows.begin(), entry))
        return Replace(LocalizedString("%1% shortcut", "Transfer window: default Save Shortcut file name; %1% = file "
                                                       "or folder name"),
                       entry.name);
    return Replace(LocalizedString("%1% shortcut", "Transfer window: default Save Shortcut file name; %1% = hostname"),
                   tw->hostname);
}

int32_t SaveOldStyleShortcut(TransferWindow* tw, const std::set<int>& rows, const std::filesystem::path& folder,
                             const std::string& name, bool overwrite)
{
    try {
        std::optional<Utilities::FileRef> file;
        WriteLocationFile(SpecsFor(tw, rows), Utilities::FileRef(folder.string(), false), name, overwrite, file);
        return 0;
    } catch (...) {
        // Both calls work on the exception being handled, so they have to stay inside the catch
        // block.
        LogCurrentException();
        return OSStatusFromCurrentException();
    }
}

void SaveShortcutForRows(TransferWindowController& window, TransferWindow* tw, const std::set<int>& rows)
{
    const std::string name = DefaultShortcutName(tw, rows);
    if (rows.empty() || OneFolder(tw, rows)) {
        std::vector<ItemAccessSpecPtr> specs = SpecsFor(tw, rows);
        // With no usable first spec the panel still opens, with an empty address.
        const std::string address = specs.empty() || !specs.front()
                                        ? std::string()
                                        : specs.front()->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8,
                                                                                           false, false);
        LaterWindowServices().RunSaveDropletShortcutPanel(tw, address, name,
                                                          int32_t(CommandToFormatCode(tw->upload_format)));
        return;
    }
    auto* panel = new QFileDialog(&window, QString::fromStdString(LocalizedString("Save shortcut as:",
                                                                                  "Save shortcut panel message")));
    panel->setObjectName("saveShortcutPanel");
    panel->setAccessibleName(panel->windowTitle());
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->selectFile(QString::fromStdString(name));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    const uint32_t id = tw->window_id;
    // The window may close while the dialog is open, so it is looked up by id again and the choice
    // is dropped if it has gone.
    GuardedConnect(panel, &QFileDialog::fileSelected, panel, [id, rows](const QString& chosen) {
        TransferWindow* target = TransferWindowFromID(id);
        if (target == nullptr) return;
        const std::filesystem::path path = chosen.toStdString();
        // Overwriting is allowed because the save dialog has already asked before accepting an
        // existing name. A choice of "/tmp/site shortcut" is split into the folder "/tmp" and the
        // name "site shortcut".
        const int32_t status = SaveOldStyleShortcut(target, rows, path.parent_path(), path.filename().string(), true);
        // Reported once the panel has gone.
        if (status != 0)
            QTimer::singleShot(0, Guarded([id, status] {
                                   // The timer runs in a later pass of the event loop, by which
                                   // time the window may have closed, hence a second lookup.
                                   if (TransferWindow* still = TransferWindowFromID(id))
                                       ReportCommandError(still, status, std::string());
                               }));
    });
    panel->open();
}
