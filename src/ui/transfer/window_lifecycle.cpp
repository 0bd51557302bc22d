/*
 * Turns free slots of the twinds table into transfer windows, picks the window that is to take a
 * command, and tears closed ones down. NewTransferWindow fills a slot and gives it a controller;
 * CloneTransferWindow and RouteTransferWindow build on it. DisposeTransferWindow clears
 * window_open and window_id before it does anything else, so the tests on those fields pass over a
 * window whose tear-down is under way. Searches in window order go through the controllers to
 * their records, while FindTransferWindowWhere goes through the slots themselves.
 */
#include "ui/transfer/window_lifecycle.h"

#include "core/error.h"
#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/transcript.h"
#include "engine/connect/connect.h"
#include "engine/commands/command_queue.h"
#include "engine/services/suspended_events.h"
#include "engine/services/window_glue.h"
#include "engine/window/disconnect.h"
#include "engine/window/idle.h"
#include "engine/window/poll_step.h"
#include "engine/window/sleep_prevention.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "transfer/format_codes.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/text_window_controller.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/busy_cursor.h"
#include "ui/transfer/dropped_items.h"
#include "ui/transfer/transfer_status_entry.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"
#include "ui/window_placement.h"

#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr int32_t kMemoryFullErr = -108;
constexpr int32_t kParamErr = -50;
constexpr int32_t kUserCanceledErr = -128;

// One step of the tear-down: a failure is logged and the next step runs.
template <class Step>
void RunDisposeStep(Step step) noexcept
{
    // The function is noexcept, so an exception that got past this catch would end the program
    // instead of letting the remaining steps run.
    try {
        step();
    } catch (...) {
        LogCurrentException();
    }
}

// True while a command waits in the annex's queue or is the current one; a record without an annex
// has no queue and counts as having none.
bool HasCommands(TransferWindow* tw)
{
    return tw->mAnnex && (!tw->mAnnex->command_queue.empty() || tw->mAnnex->current_queued_command.has_value());
}

bool ProtocolIdle(TransferWindow* tw) { return ftp_idle(tw); }

// Copies text into a field without splitting a UTF-8 character.
template <size_t N>
void CopyUTF8(char (&field)[N], const char* text)
{
    size_t length = std::min(std::strlen(text), N - 1);
    // Only a text that was cut needs this: a byte of the form 10xxxxxx at the cut is the middle of
    // a character, so the cut moves back to that character's first byte. With N = 4 and "abé" (61
    // 62 C3 A9) the length starts at 3, text[3] is A9, and the length drops to 2, which leaves
    // "ab".
    while (length > 0 && length < std::strlen(text) && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

}  // namespace

// *out is null until the last step, so a caller that gets a nonzero status never holds a
// half-built window.
int32_t NewTransferWindow(const std::string& title, TransferWindow** out)
{
    *out = nullptr;
    try {
        AllocateTransferWindows();
        TransferWindow* tw = nullptr;
        // A slot is free when it has neither an annex nor the open flag; the lowest such slot is
        // taken.
        for (int slot = 0; slot < kTransferWindowCount && tw == nullptr; ++slot)
            if (!twinds[slot].mAnnex && !twinds[slot].window_open) tw = &twinds[slot];
        if (tw == nullptr) throw OSError(kMemoryFullErr);
        // Has to come before the handler below, which copies the record's window_id as it stands
        // at that point.
        ReconstructTransferWindow(tw);
        // What the window's parts set up while it is built reports its
        // failures later on the window, as a drop's failures are; the
        // handler finds the window by id, so it never reaches a later
        // window in this slot.
        const ScopedDeferredErrorHandler building{ErrorHandler([id = tw->window_id] {
            TransferWindow* built = TransferWindowFromID(id);
            // With the window gone there is nothing to report on, so the exception goes on to the
            // handler's caller. A bare throw needs an exception in flight, so the handler may run
            // only while one is being handled.
            if (built == nullptr) throw;
            ReportDropError(built);
        })};
        tw->file_list = std::make_shared<CodedFFnameList>();
        tw->namelist = std::make_shared<CodedFFnameList>();
        // From here on the slot no longer counts as free, although window_open is still false. The
        // annex must exist before the controller's pointer can be stored in it.
        tw->mAnnex = std::make_unique<TransferWindowAnnex>();
        auto* controller = new TransferWindowController(tw);
        tw->mAnnex->controller = controller;
        TrackPointerForBusyCursor(controller->Table().viewport(), tw);
        SetTransferWindowTitle(tw, title);
        tw->upload_format = FormatCodeToCommand(DefaultBinaryUploadFormat.Get());
        GetTransferWindowGlue().UpdateAsOfText(tw, 0);
        // The entry is given three of the controller's widgets, so the controller has to be built
        // first. The record holds it by plain pointer until DisposeTransferWindow deletes it.
        tw->status = new TransferStatusEntry(WindowState::NOT_CONNECTED, controller->StatusLine(),
                                             controller->ProgressLine(), controller->ProgressBar(), tw->window_id);
        GetTransferWindowGlue().UpdateItemCountText(tw);
        set_state(tw, WindowState::NOT_CONNECTED);
        const TransferWindowController* previous = nullptr;
        // The first other visible window in window order is the one the new window is placed
        // against; when there is none, previous stays null.
        for (TransferWindowController* open : TransferWindowsInOrder()) {
            if (open != controller && open->isVisible()) {
                previous = open;
                break;
            }
        }
        CascadeFrom(controller, previous);
        controller->show();
        // Until this is set, DisposeTransferWindow and CloseTransferWindowChain return without
        // touching the record.
        tw->window_open = true;
        tw->cur_cmd = 0;
        controller->UpdateButtons();
        *out = tw;
        return 0;
    } catch (...) {
        const int32_t status = OSStatusFromCurrentException();
        // A full table ends up here too, with -108, the one status that is not logged.
        if (status != kMemoryFullErr) LogCurrentException();
        return status;
    }
}

// Opens a second window with the source's server, account and connection settings and puts it into
// the connecting state. The clone gets a protocol of its own and does not share the source's.
int32_t CloneTransferWindow(TransferWindow* source, TransferWindow** out)
{
    *out = nullptr;
    if (source->ludra_state == WindowState::NOT_CONNECTED) return kParamErr;
    TransferWindow* tw = nullptr;
    if (const int32_t status = NewTransferWindow(source->hostname, &tw); status != 0) return status;
    CopyTransferSettings(source, tw);
    CopyUTF8(tw->hostname, source->hostname);
    tw->port_number = source->port_number;
    CopyUTF8(tw->username, source->username);
    CopyUTF8(tw->password, source->password);
    // The clone starts in the folder the source shows now, not in the one the source itself
    // started with.
    CopyUTF8(tw->initial_path, source->work_dir);
    tw->connection_type = source->connection_type;
    tw->encrypt_traffic = source->encrypt_traffic;
    if (const int32_t status = create_protocol(tw); status != 0) {
        // The new window is already open and visible, so it has to be closed again; *out is still
        // null for the caller.
        CloseTransferWindowChain(tw);
        return status;
    }
    set_state(tw, WindowState::CONNECTING);
    ShowTransferWindow(tw);
    *out = tw;
    return 0;
}

void CloseTransferWindowChain(TransferWindow* tw)
{
    while (tw != nullptr && tw->window_open && tw->window_id != 0) {
        EndTransferWindowSheet(tw);
        // The partner is remembered by id, not by pointer, because closing this window may clear
        // its record or close the partner as well. The lookup at the end of the loop then finds
        // the partner again or ends the chain. A partner whose state is numbered 9 or higher is
        // not followed.
        uint32_t partnerID = 0;
        if (TransferWindow* partner = tw->partner; partner != nullptr && partner->window_id != 0 &&
                                                   partner->ludra_state < 9)
            partnerID = partner->window_id;
        if (TransferWindowController* controller = ControllerOf(tw)) {
            controller->CloseWithoutAsking();
        } else {
            // Without a controller there is no window to close, so the record is torn down
            // directly.
            DisposeTransferWindow(tw);
        }
        tw = partnerID != 0 ? TransferWindowFromID(partnerID) : nullptr;
    }
}

void DisposeTransferWindow(TransferWindow* tw)
{
    if (!tw->window_open || tw->window_id == 0) return;
    // Both marks are cleared before the steps run, so a second call made from inside one of them
    // returns at the test above.
    tw->window_open = false;
    tw->window_id = 0;
    const DomainError cancelled = DomainError::FromOSStatus(kUserCanceledErr);
    // The current file and then the whole transfer are ended as cancelled, -128, before the later
    // steps drop the annex and delete the status entry.
    RunDisposeStep([&] { TransferStatusUI::EndFileXfer(tw->status, cancelled); });
    RunDisposeStep([&] { TransferStatusUI::EndTransfer(tw->status, cancelled); });
    // Runs while the annex and the protocol are still in place; the next steps reset them.
    RunDisposeStep([&] { disconnect_window(tw, false, false, false); });
    RunDisposeStep([&] {
        // The annex holds the way to the controller, so the controller lets go of the record
        // first. One that kept the pointer could later act on another window's slot.
        if (TransferWindowController* controller = ControllerOf(tw)) controller->DetachRecord();
        tw->mAnnex.reset();
    });
    RunDisposeStep([&] { tw->protocol.reset(); });
    RunDisposeStep([&] {
        tw->file_list.reset();
        tw->namelist.reset();
    });
    RunDisposeStep([&] {
        delete tw->status;
        tw->status = nullptr;
    });
    RunDisposeStep([&] {
        tw->downloader_storage.reset();
        tw->uploader_storage.reset();
        // The plain pointers are cleared together with the storage so that they do not outlive it.
        tw->downloader = nullptr;
        tw->uploader = nullptr;
    });
    RunDisposeStep([&] {
        // An Apple event still suspended for this window is resumed with the cancelled status, so
        // that it does not stay suspended after its window is gone; 0 means there is none.
        if (tw->suspended_event != 0) GetSuspendedAppleEvents().ResumeSuspendedAppleEvent(tw->suspended_event, kUserCanceledErr);
        tw->suspended_event = 0;
    });
    RunDisposeStep([&] { remove_power_registration(tw); });
    // Password bytes do not outlive the window.
    RunDisposeStep([&] {
        std::memset(tw->password, 0, sizeof tw->password);
        std::memset(tw->typed_password, 0, sizeof tw->typed_password);
    });
    // Comes last, because the steps above still read the fields of the record it rebuilds.
    RunDisposeStep([&] { ReconstructTransferWindow(tw); });
}

bool TransferWindowHasSheet(TransferWindow* tw)
{
    TransferWindowController* controller = ControllerOf(tw);
    if (controller == nullptr) return false;
    // A sheet is any visible modal dialog anywhere below the controller in the object tree;
    // modeless and hidden dialogs do not count.
    for (QDialog* dialog : controller->findChildren<QDialog*>()) {
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal) return true;
    }
    return false;
}

bool IsErrorAlertShowing(TransferWindow* tw)
{
    TransferWindowController* controller = ControllerOf(tw);
    if (controller == nullptr) return false;
    for (QDialog* dialog : controller->findChildren<QDialog*>()) {
        // A dialog without the property yields an invalid QVariant, whose toBool() is false, so
        // other sheets are passed over.
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal &&
            dialog->property(kErrorAlertProperty).toBool())
            return true;
    }
    return false;
}

bool IsTransferWindowReusable(TransferWindow* tw)
{
    return tw->window_id != 0 && !TransferWindowHasSheet(tw) &&
           (ProtocolIdle(tw) || tw->ludra_state == WindowState::IDLE_DISC) && tw->cur_cmd == 0;
}

// Unlike IsTransferWindowReusable this does not look at cur_cmd, so a window with a command under
// way can pass; an open sheet still rules it out.
bool IsTransferWindowAvailable(TransferWindow* tw)
{
    return tw->window_id != 0 && !TransferWindowHasSheet(tw) &&
           (ProtocolIdle(tw) || tw->ludra_state != WindowState::IDLE_DISC);
}

// Whether every sheet the window shows is a connect sheet the user has not
// changed (a dialog with the property isDirty, false), so that the window
// may still go elsewhere.
static bool ShowsOnlyCleanConnectSheets(TransferWindow* tw)
{
    TransferWindowController* controller = ControllerOf(tw);
    if (controller == nullptr) return true;
    for (QDialog* dialog : controller->findChildren<QDialog*>()) {
        if (!dialog->isVisible() || dialog->windowModality() == Qt::NonModal) continue;
        const QVariant dirty = dialog->property("isDirty");
        // A visible modal dialog without the property is some other sheet and rules the window
        // out, just as a changed connect sheet does.
        if (!dirty.isValid() || dirty.toBool()) return false;
    }
    return true;
}

// Whether the window's open sheet is a connect sheet (the dialog that
// carries the property isDirty).
static bool IsConnectSheetShowing(TransferWindow* tw)
{
    const QDialog* sheet = OpenSheetOf(ControllerOf(tw));
    // Only the presence of the property counts here, not its value: a connect sheet the user has
    // changed is still a connect sheet.
    return sheet != nullptr && sheet->isVisible() && sheet->property("isDirty").isValid();
}

// An untouched connect sheet does not stand in the way here, whereas IsTransferWindowReusable
// turns down a window with any sheet.
bool IsFreshTransferWindow(TransferWindow* tw)
{
    return tw->window_id != 0 && tw->ludra_state == WindowState::NOT_CONNECTED && tw->cur_cmd == 0 &&
           ShowsOnlyCleanConnectSheets(tw);
}

bool TransferWindowMatchesServer(TransferWindow* tw, const RemoteItemSpec& spec)
{
    if (tw->hostname[0] == '\0') return false;
    const ItemAccessSpecPtr server = Deprecated::ItemAccessSpecForTransferWindowServer(tw, includePassword_No, false);
    // MakeServerSpec reduces the spec to its server, so two different folders on one server match.
    return server && *server->GetRemoteItemSpec() == *spec.MakeServerSpec();
}

bool TransferWindowMatchesLocation(TransferWindow* tw, const RemoteItemSpec& spec)
{
    // Paths are compared only once the server matches, and work_dir counts only while
    // work_dir_valid is set.
    return TransferWindowMatchesServer(tw, spec) && tw->work_dir_valid &&
           PathsEqualExpanded(tw, spec.GetPath(), tw->work_dir);
}

TransferWindow* FindReusableTransferWindow(const std::function<bool(TransferWindow*)>& predicate, bool acceptBusy)
{
    TransferWindow* candidate = nullptr;
    for (TransferWindowController* window : TransferWindowsInOrder()) {
        TransferWindow* tw = window->Record();
        if (tw == nullptr || !predicate(tw)) continue;
        if (!acceptBusy) {
            // IsTransferWindowReusable looks at cur_cmd but not at the queue, so HasCommands keeps
            // out a window whose commands are still waiting.
            if ((IsTransferWindowReusable(tw) && !HasCommands(tw)) || IsFreshTransferWindow(tw)) return tw;
        } else if (HasCommands(tw) || IsTransferWindowReusable(tw) || IsFreshTransferWindow(tw)) {
            // The loop goes on after a match, so a later window replaces an earlier one: if the
            // second and the fourth both pass, the fourth is returned.
            candidate = tw;
        }
    }
    return candidate;
}

// Goes by slot number, so of several matches the lowest slot wins, whichever window is in front.
// Slots with id 0 never reach the predicate.
TransferWindow* FindTransferWindowWhere(const std::function<bool(TransferWindow*)>& predicate)
{
    if (twinds == nullptr) return nullptr;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        if (twinds[slot].window_id != 0 && predicate(&twinds[slot])) return &twinds[slot];
    }
    return nullptr;
}

TransferWindow* TransferWindowForTextWindow(const TextWindowRef& window)
{
    if (!window) return nullptr;
    return FindTransferWindowWhere([&](TransferWindow* tw) {
        // Handles are compared by their controller pointer, so the non-owning handle made below
        // finds its window as well.
        return tw->message_window && tw->message_window->controller() == window.controller();
    });
}

void ReleaseMessagesWindowsWhenClosed()
{
    TextWindowController::SetWindowClosedHandler([](TextWindowController* closed) {
        // A handle that does not own the window, only to look it up.
        const TextWindowRef handle(std::shared_ptr<TextWindowController>(std::shared_ptr<void>(), closed));
        TransferWindow* tw = TransferWindowForTextWindow(handle);
        // Text windows that are no transfer window's messages window are left alone.
        if (tw == nullptr) return;
        // The next message opens a new window. The closed one goes on a
        // later turn, not inside its own close.
        TextWindowRef released = std::exchange(*tw->message_window, TextWindowRef());
        // The empty lambda is there for its capture: the copy keeps the controller alive until the
        // event loop has run the timer, and gives up its reference after that.
        QTimer::singleShot(0, QCoreApplication::instance(), [released] {});
    });
}

TransferWindow* FrontmostTransferWindow()
{
    for (TransferWindowController* window : TransferWindowsInOrder()) {
        // Being first in the list is not enough: when no transfer window is active, the result is
        // null.
        if (window->isActiveWindow() && window->Record() != nullptr) return window->Record();
    }
    return nullptr;
}

bool AnyTransferWindowOpen(TransferWindow* tw)
{
    // Asks only about the record passed in, not about the whole table; null gives false.
    return tw != nullptr && tw->window_open && tw->window_id != 0 && ControllerOf(tw) != nullptr;
}

TransferWindow* RouteTransferWindow(const RemoteItemSpec& location, int32_t connectionType, bool encrypt,
                                    TransferWindow* window, bool newWindow, bool acceptBusy)
{
    TransferWindow* found = nullptr;
    if (!newWindow) {
        RemoteItemSpec spec(location);
        // The copy takes its security options from the connection type and flag passed in, so the
        // windows below are compared with the connection asked for and not with the options
        // location came with.
        spec.SetSecurityOptions(SecurityOptionsFromLegacy(LegacyConnectionType(connectionType), encrypt ? 1 : 0).get_shared());
        // A command that may wait stays in its own window when that serves
        // the server, busy or not.
        if (window != nullptr && window->window_id != 0 &&
            (IsFreshTransferWindow(window) ||
             (TransferWindowMatchesServer(window, spec) && (acceptBusy || IsTransferWindowReusable(window))))) {
            return window;
        }
        // The order is the preference: each search goes through the windows before the next
        // begins, so one already in the right folder beats one further forward that is only on the
        // right server. The tests in FindReusableTransferWindow apply on top of each predicate.
        const std::function<bool(TransferWindow*)> searches[] = {
            [&](TransferWindow* tw) { return TransferWindowMatchesLocation(tw, spec) && IsTransferWindowAvailable(tw); },
            [&](TransferWindow* tw) { return TransferWindowMatchesServer(tw, spec) && IsTransferWindowAvailable(tw); },
            [&](TransferWindow* tw) { return TransferWindowMatchesServer(tw, spec); },
            [&](TransferWindow* tw) { return IsFreshTransferWindow(tw); },
        };
        for (const auto& search : searches) {
            if ((found = FindReusableTransferWindow(search, acceptBusy)) != nullptr) {
                // A fresh window taken over for this location gives up its
                // empty connect sheet: the window shows the location now.
                if (&search == &searches[std::size(searches) - 1] && IsConnectSheetShowing(found))
                    EndTransferWindowSheet(found);
                break;
            }
        }
    }
    if (found != nullptr) return found;
    TransferWindow* opened = nullptr;
    // A failed open is thrown, so the caller never receives a null window.
    if (const int32_t status = NewTransferWindow(location.GetHost(), &opened); status != 0) throw OSError(status);
    return opened;
}

void PopulateWindowListMenu(QMenu& menu, int first, QObject* target, const std::function<void(QAction*)>& action)
{
    QList<QAction*> items = menu.actions();
    // Items before first stay. The list is a copy, so removals do not shift its indexes, and
    // removeAction leaves the action alive, hence the delete.
    for (int index = int(items.size()) - 1; index >= first; --index) {
        menu.removeAction(items[index]);
        delete items[index];
    }
    for (TransferWindowController* window : TransferWindowsInOrder()) {
        TransferWindow* tw = window->Record();
        if (tw == nullptr) continue;
        const ItemAccessSpecPtr location = Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(tw, false);
        if (!location) continue;
        // Qt replaces "[*]" only in a title bar; a menu would show it literally.
        auto* item = new QAction(window->windowTitle().remove(QStringLiteral("[*]")), &menu);
        // The address names the window's folder; its password stays out of menus.
        item->setData(QString::fromStdString(
            location->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, false, false)));
        GuardedConnect(item, &QAction::triggered, target, [item, action] { action(item); });
        menu.addAction(item);
    }
}

void DumpOpenTransferWindows()
{
    if (twinds == nullptr) return;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        TransferWindow* tw = &twinds[slot];
        if (tw->window_id == 0 || !IsTransferWindowOpen(tw)) continue;
        const std::string state = state_name(tw->ludra_state);
        tprintf("twinds[%d] = %p, tw->polling = %d, tw->ludra_state = %s, tw->last_state = %s\n", slot,
                static_cast<void*>(tw), int(tw->polling), state.c_str(), state_name(tw->last_state));
        // Asked for after the line is logged, so the log shows the window as it was found.
        post_poll(tw);
    }
}
