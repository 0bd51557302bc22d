/*
 * Decides whether a drag may land on a transfer window and hands accepted drops to
 * HandleFileListDrop. Both Accept functions run ValidateFileListDrop again at the drop, so the
 * window's state at that moment counts, and they pass its action and flags on. They differ only in
 * the target folder they name.
 */
#include "ui/transfer/file_list_drop.h"

#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/coded_ffname.h"
#include "prefs/preferences_table.h"
#include "ui/transfer/dragged_items.h"
#include "ui/transfer/dropped_items.h"

#include <QMimeData>

DropTallies CountDropItems(TransferWindow* tw, const QMimeData& data)
{
    DropTallies tallies;
    tallies.files = FileURLCountOf(data);
    tallies.all += tallies.files;
    for (const LudraShortcutPasteboardReading& record : ShortcutRecordsOf(data)) {
        ++tallies.all;
        ++tallies.shortcuts;
        if (RemoteItemIsOnWindowServer(tw, record.remoteItem())) ++tallies.thisServer;
    }
    return tallies;
}

Qt::DropAction ValidateFileListDrop(TransferWindow* tw, const FileListDrag& drag, bool* fileURL, bool* promisesOnly)
{
    if (tw == nullptr || drag.data == nullptr) return Qt::IgnoreAction;
    const bool resting = tw->ludra_state == WindowState::IDLE_DISC || tw->ludra_state == WindowState::IDLE;
    if (!resting && (!PowerUserAsync.Get() || tw->ludra_state == WindowState::NOT_CONNECTED)) return Qt::IgnoreAction;
    const DropTallies tallies = CountDropItems(tw, *drag.data);
    if (tallies.all == 0) return Qt::IgnoreAction;
    // Files are tested before records, so a drag with one file and two records is copied as files.
    if (tallies.files > 0) {
        if (fileURL != nullptr) *fileURL = true;
        return Qt::CopyAction;
    }
    if (tallies.promised > 0 && tallies.shortcuts == 0) {
        if (promisesOnly != nullptr) *promisesOnly = true;
        return Qt::CopyAction;
    }
    // One record from elsewhere is enough for a copy: with three records, two of them on this
    // server, 3 differs from 2.
    if (tallies.shortcuts != tallies.thisServer) return Qt::CopyAction;
    return (drag.sourceActions & Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;
}

bool AcceptFileListDrop(TransferWindow* tw, const FileListDrag& drag, int codedIndex, bool dropOnRow)
{
    bool fileURL = false;
    bool promisesOnly = false;
    const Qt::DropAction operation = ValidateFileListDrop(tw, drag, &fileURL, &promisesOnly);
    if (operation == Qt::IgnoreAction) return false;
    std::string target;
    CodedFFname entry;
    // Get counts from 1, so listing index 0 is entry 1. A row that is no folder or link leaves the
    // target empty, for the current folder. tw needs no check, as a null window has already been
    // refused above.
    if (dropOnRow && codedIndex >= 0 && tw->file_list && tw->file_list->Get(codedIndex + 1, entry) &&
        (entry.code == FOLDER_FF_CODE || entry.code == ALIAS_FF_CODE))
        target = entry.name;
    return HandleFileListDrop(tw, drag, operation, fileURL, promisesOnly, target);
}

bool AcceptParentFolderDrop(TransferWindow* tw, const FileListDrag& drag)
{
    bool fileURL = false;
    bool promisesOnly = false;
    const Qt::DropAction operation = ValidateFileListDrop(tw, drag, &fileURL, &promisesOnly);
    if (operation == Qt::IgnoreAction) return false;
    return HandleFileListDrop(tw, drag, operation, fileURL, promisesOnly, "..");
}
