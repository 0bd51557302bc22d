/*
 * Takes a window off its server while its protocol engine is retired in the background.
 * disconnect_window detaches the engine, closes the interrupted transfer, empties what belonged to
 * the connection and picks the state the window ends in, then does the same for its partner. The
 * engine lives on in a shared pointer held by timer callbacks until it has logged out or the wait
 * is over.
 */
#include "engine/window/disconnect.h"

#include "core/exception_logging.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/engine_clock.h"
#include "engine/services/transfer_data_services.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"

#include <initializer_list>
#include <memory>

namespace {

bool IsDownloadState(int state)
{
    for (int s : {111, 112, 120, 121, 126, 127, 153, 154, 155, 163, 164}) {
        if (s == state) return true;
    }
    return false;
}

bool IsUploadSendingState(int state)
{
    return state == WindowState::PUT_SENDING || state == WindowState::RPUT_SENDING;
}

void EndInterruptedTransfer(TransferWindow* tw, int state)
{
    if (IsDownloadState(state)) finish_interrupted_download(tw);
    if (IsUploadSendingState(state)) GetTransferDataServices().close_upload(tw);
}

// Given to a detached engine in place of its wake callbacks, so that it no longer wakes the window
// it came from.
void NoWakeNow(GFTP*, uint32_t) {}
void NoWakeAt(GFTP*, uint32_t, uint32_t) {}
void NoCancelWake(GFTP*, uint32_t) {}

// One check of a detached engine; the engine is deleted when it returns
// without scheduling another.
void RetireProtocol(std::shared_ptr<GFTP> protocol, bool logOut, uint32_t disconnectTick)
{
    try {
        if (logOut) {
            const DomainError answer = protocol->ftp_quit();
            // While the logout is still in progress and kQuitWaitTicks have not passed since the
            // disconnect, another check is set up, which calls ftp_quit again. The timer's copy of
            // the pointer keeps the engine alive until then.
            if (answer.IsInProgress() && EngineTickCount() - disconnectTick < kQuitWaitTicks) {
                GetEngineClock().StartTimer(kRetirementDelayTicks, [protocol, disconnectTick] {
                    RetireProtocol(protocol, true, disconnectTick);
                });
                return;
            }
        }
        // Reached when the logout has ended, has taken too long or was not wanted.
        protocol->ftp_reset();
    } catch (...) {
        LogCurrentException();
    }
}

void ScheduleRetirement(std::unique_ptr<GFTP> detached, bool wasIdle)
{
    std::shared_ptr<GFTP> protocol(std::move(detached));
    const uint32_t disconnectTick = EngineTickCount();
    GetEngineClock().StartTimer(kRetirementDelayTicks, [protocol, wasIdle, disconnectTick] {
        try {
            protocol->SetCallbacks(NoWakeNow, NoWakeAt, NoCancelWake, 0);
            // Only an engine whose window was idle, and which is still connected, is asked to log
            // out; one cut off in the middle of a command is just reset.
            RetireProtocol(protocol, wasIdle && protocol->ftp_connected(), disconnectTick);
        } catch (...) {
            LogCurrentException();
        }
    });
}

void FreeDirStack(TransferWindow* tw)
{
    for (DirStackEntry& entry : tw->dir_stack) {
        entry.path.reset();
        entry.list.reset();
    }
}

}  // namespace

void finish_interrupted_download(TransferWindow* tw)
{
    // The resume record is updated first because its result decides the flag given to
    // finish_download.
    const bool resumable = UpdateResumeRecord(tw, false);
    GetTransferDataServices().finish_download(tw, !resumable);
}

void disconnect_window(TransferWindow* tw, bool forget_location, bool clear_password, bool after_failure)
{
    // Must come before the engine is moved out of the window on the next line, after which
    // tw->protocol is null.
    CacheProtocolCapabilities(tw);
    if (tw->protocol) ScheduleRetirement(std::move(tw->protocol), tw->ludra_state == WindowState::IDLE);

    // After a failure the window may have left the state in which the transfer ran, so the state
    // saved for the retry is used.
    const int ran = after_failure ? tw->retry_failed_state : tw->ludra_state;
    EndInterruptedTransfer(tw, ran);
    // An aborting window was transferring in its previous state, so that one is checked too.
    if (ran == WindowState::ABORTING) EndInterruptedTransfer(tw, tw->last_state);

    tw->cur_name = CodedFFname::None();
    // Emptied, not destroyed: a retiring protocol engine may still hold the
    // slot.
    if (tw->message_window) *tw->message_window = TextWindowRef();
    TransferStatusUI::Reset(tw->status);
    FreeDirStack(tw);
    tw->local_files.clear();
    tw->cur_cmd = 0;

    // IDLE_DISC keeps the folder and file list, so it needs a window that got past connecting or
    // one that failed. Otherwise the location, list and history are dropped, and the password too
    // if asked.
    if (!forget_location && (tw->ludra_state > WindowState::CONNECTING_CONTINUED || after_failure)) {
        set_state(tw, WindowState::IDLE_DISC);
    } else {
        set_state(tw, WindowState::NOT_CONNECTED);
        invalidate_file_list(tw);
        tw->work_dir[0] = '\0';
        tw->work_dir_valid = false;
        tw->file_list_valid = false;
        UpdateTransferWindowTitle(tw);
        try {
            if (tw->mAnnex) tw->mAnnex->folder_history.clear();
        } catch (...) {
            LogCurrentException();
        }
        if (clear_password) tw->password[0] = '\0';
    }
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    // GSSAPI and Kerberos 4 passwords are never kept.
    if (tw->connection_type == 1 || tw->connection_type == 2) tw->password[0] = '\0';

    // Both links are cut before the call, so the partner finds no partner of its own and the
    // recursion stops there. The partner keeps its location whatever was asked for this window.
    if (TransferWindow* partner = tw->partner) {
        partner->partner = nullptr;
        tw->partner = nullptr;
        disconnect_window(partner, false, false, false);
    }
}
