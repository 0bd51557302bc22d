/*
 * Carries items between a transfer window and the clipboard in both directions. Copying turns each
 * item spec into a shortcut, wraps it in a writer and places all writers on the clipboard as one
 * data object. Pasting reads that data back, trying local files before shortcut records.
 * CollectSelectedURLs leaves the clipboard alone: it reads the table's selection itself and writes
 * the addresses into the caller's handle.
 */
#include "ui/transfer/pasteboard_copy.h"

#include "core/exception_logging.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/item_access_writers.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut.h"
#include "ui/transfer/dragged_items.h"
#include "ui/transfer/dropped_items.h"
#include "ui/transfer/dropped_moves.h"
#include "ui/transfer/selected_item_specs.h"
#include "ui/transfer/shortcut_pasteboard_writer.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <boost/make_shared.hpp>

namespace {

PasteboardWriterPtr WriterFor(const ItemAccessSpecPtr& spec, bool preferWebUrl)
{
    // Each call takes a new shortcut ID, so copying the same item twice gives two distinct
    // shortcuts.
    auto shortcut = boost::make_shared<Shortcut>(ItemAccessSpecWithoutPassword(spec), NewShortcutID());
    return std::make_shared<ShortcutPasteboardWriterWithoutPromise>(shortcut, true, preferWebUrl);
}

}  // namespace

void CopySelectionToPasteboard(TransferWindow* tw, const std::set<int>& rows, bool primary, bool currentFolder)
{
    if (tw == nullptr || tw->ludra_state == WindowState::NOT_CONNECTED) return;
    // With the preference off, the primary command prefers the web address and the other does not;
    // with it on, primary true gives false and primary false gives true.
    const bool preferWebUrl = CopyLudraAddresses.Get() ? !primary : primary;
    std::vector<PasteboardWriterPtr> writers;
    // The flag alone decides: when it is set, the rows are ignored even if there are some.
    if (currentFolder) {
        writers.push_back(
            WriterFor(Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_No, true), preferWebUrl));
    } else {
        for (const ItemAccessSpecPtr& spec : Deprecated::ItemAccessSpecsForSelectedTransferWindowItems(tw, rows))
            writers.push_back(WriterFor(spec, preferWebUrl));
    }
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(MimeDataForWriters(writers));
}

int16_t CollectSelectedURLs(TransferWindow* tw, Handle buffer, bool kindPrefixes, bool currentFolderOnly,
                            Utilities::TextEncoding encoding, uint32_t brackets, bool authenticationLine,
                            bool preferWebAddress)
{
    try {
        // Emptied before the connection test, so that the early return does not leave the caller's
        // old text in the handle.
        PtrToXHand("", buffer, 0);
        if (tw == nullptr || tw->ludra_state == WindowState::NOT_CONNECTED) return 0;
        std::vector<ItemAccessSpecPtr> specs;
        if (!currentFolderOnly) {
            std::set<int> rows;
            // The table counts from 0 and the spec lookup from 1: selected indexes 0 and 4 become
            // rows 1 and 5.
            for (const int coded : SelectedCodedNameIndexes(tw)) rows.insert(coded + 1);
            specs = Deprecated::ItemAccessSpecsForSelectedTransferWindowItems(tw, rows);
        }
        // Reached with an empty list both when only the folder was asked for and when the
        // selection gave no specs.
        if (specs.empty())
            specs.push_back(Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_Yes, true));
        URLBufferForItemAccessSpecs(specs, kindPrefixes, EIncludeBrackets(brackets), encoding, authenticationLine,
                                    preferWebAddress, buffer);
        return 0;
    } catch (...) {
        return int16_t(OSStatusFromCurrentException());
    }
}

std::set<int> SelectedCodedNameIndexes(TransferWindow* tw)
{
    const TransferWindowController* window = ControllerOf(tw);
    // A window without a controller counts as having nothing selected.
    return window != nullptr ? window->SelectedCodedIndexes() : std::set<int>();
}

void PasteIntoFolder(TransferWindow* tw)
{
    // The clipboard keeps ownership of this data, which can be null.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (tw == nullptr || data == nullptr) return;
    try {
        const std::vector<std::filesystem::path> files = LocalFilesOf(*data);
        // Files win: when the clipboard holds both files and records, only the files are uploaded.
        if (!files.empty()) {
            const ItemAccessSpecPtr location =
                Deprecated::ItemAccessSpecForTransferWindowLocation(tw, includePassword_No, true);
            PasteItems(tw, location->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, false, false), false,
                       files, false);
            return;
        }
        CodedFFnameList records;
        for (const LudraShortcutPasteboardReading& record : ShortcutRecordsOf(*data))
            records.Append(record.codedFFname());
        // A clipboard with neither files nor records ends here quietly, with no error reported.
        if (records.Count() > 0) QueueDroppedMoves(tw, records, std::string());
    } catch (...) {
        // Failures in reading the clipboard or in starting either transfer arrive here, so none of
        // them reaches the caller as an exception.
        ReportDropError(tw);
    }
}
