/*
 * Opens the connect dialog on a transfer window and turns its result into a connection spec for
 * the opener's continuation. InstallConnectWindows registers OpenConnectSheet, which picks the
 * seed: the given spec, else, after an error, one rebuilt from the window record by
 * FailedConnection, else the plain starting state. When the sheet ends, the window record is
 * looked up again by id, and the continuation gets either the fields or an empty pointer.
 */
#include "ui/connect/connect_sheets.h"

#include "core/exception_logging.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/remote_item_spec.h"
#include "model/transfer_window_access.h"
#include "ui/connect/connect_window_controller.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_glue_qt.h"
#include "ui/transfer/window_lifecycle.h"

#include <boost/make_shared.hpp>

#include <cstring>

namespace {

using SheetContinuation = std::function<void(const ItemAccessSpecConstOptionalPtr&)>;

// The connection that failed, as the window still holds it after it was
// disconnected: its server and the folder it was to open, no password.
ItemAccessSpecConstOptionalPtr FailedConnection(TransferWindow* tw)
{
    if (tw->hostname[0] == '\0') return nullptr;
    try {
        const ItemAccessSpecPtr server = Deprecated::ItemAccessSpecForTransferWindowServer(tw, includePassword_No, false);
        const RemoteItemSpecConstPtr location = server->GetRemoteItemSpec();
        // The length is bounded by the array size, so a path that fills the whole array without a
        // terminator is still read within it.
        const std::string folder(tw->initial_path, strnlen(tw->initial_path, sizeof tw->initial_path));
        if (folder.empty()) return server;
        // The server's spec is rebuilt with the folder put in; nullopt keeps the password out of
        // the copy as well.
        auto withFolder = boost::make_shared<RemoteItemSpec>(*location->GetProtocol(), location->GetHost(),
                                                             location->GetPort(), location->GetUser(), std::nullopt,
                                                             folder, location->GetSecurityOptions());
        return boost::make_shared<ItemAccessSpec>(withFolder, server->GetSessionOptions());
    } catch (...) {
        // A failure here costs only the prefill: the null result makes OpenConnectSheet fall back
        // to seed().
        LogCurrentException();
        return nullptr;
    }
}

void OpenConnectSheet(TransferWindow* tw, const ItemAccessSpecConstOptionalPtr& given, DomainError error,
                      bool editUsername, SheetContinuation continuation)
{
    TransferWindowController* window = tw != nullptr ? ControllerOf(tw) : nullptr;
    if (window == nullptr) {
        // With no window to carry a sheet, the continuation still runs, at once and with an empty
        // answer.
        if (continuation) continuation(nullptr);
        return;
    }
    ItemAccessSpecConstOptionalPtr spec = given;
    if (!spec && error) spec = FailedConnection(tw);
    ConnectWindowController* sheet = ConnectWindowController::transferWindowSheet(window);
    if (spec) {
        sheet->seedWithAccessSpec(spec, editUsername, error);
    } else {
        sheet->seed();
    }
    // The sheet can stay open for long, so the callback keeps the id and not the record's pointer;
    // a window gone by then gives a null record and an empty answer.
    const uint32_t id = tw->window_id;
    OpenSheet(window, sheet, [sheet, id, continuation = std::move(continuation)](int result) {
        ItemAccessSpecConstOptionalPtr answer;
        TransferWindow* record = TransferWindowFromID(id);
        // A window taken over for another connection while the sheet was
        // up keeps that connection.
        if (result == 1 && record != nullptr && record->ludra_state == WindowState::NOT_CONNECTED)
            answer = sheet->itemSpecIncludingPassword(true);
        if (continuation) continuation(answer);
    });
}

}  // namespace

void InstallConnectWindows() { InstallConnectSheetOpener(OpenConnectSheet); }

ConnectWindowController* ConnectSheetOf(QWidget* window)
{
    return qobject_cast<ConnectWindowController*>(OpenSheetOf(window));
}
