/*
 * Ends what a window is doing, in two stages. cancel_command closes a question or a connection
 * attempt at once as a connect error, ignores idle and unconnected windows, and moves other states
 * to ABORTING. The poll step then runs step_aborting, again and again while ftp_abort is in
 * progress. Once the abort has succeeded, CleanUpAfterStop uses the state that set_state saved in
 * last_state to choose which transfer, cached listing and folder stack to clear up; a failed abort
 * disconnects the window instead.
 */
#include "engine/window/stop.h"

#include "engine/window/command_done.h"
#include "engine/commands/command_steps.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/disconnect.h"
#include "engine/window/idle.h"
#include "engine/window/poll_step.h"
#include "engine/services/transfer_data_services.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"

namespace {

const DomainError kUserCanceled = DomainError::FromOSStatus(kUserCanceledErr);

bool InRange(int state, int first, int last)
{
    return state >= first && state <= last;
}

// An empty work_dir stands for the server's current folder, so the path shown until now no longer
// holds and both title and list are refreshed.
void ForgetCurrentFolder(TransferWindow* tw)
{
    tw->work_dir[0] = '\0';
    UpdateTransferWindowTitle(tw);
    invalidate_file_list(tw);
}

// What the interrupted step leaves behind, by the state it was in.
void CleanUpAfterStop(TransferWindow* tw, int interrupted)
{
    switch (interrupted) {
    case 104:
        // The question for the folder was cut off, so the empty path is declared valid and the
        // listing can go ahead without a known name.
        tw->work_dir_valid = true;
        ForgetCurrentFolder(tw);
        set_state(tw, WindowState::GETTING_LIST);  // the listing of the server's current folder
        return;
    case 105:
        // The cut-off listing counts as the list of work_dir, so list_dir must name the same
        // folder.
        tw->file_list_valid = true;
        SetTextField(tw->list_dir, tw->work_dir);
        break;
    case 108:
    case 109:
    case 110:
    case 156:
    case 157:
        // The server may or may not have changed folder before the abort, so the old path cannot
        // be kept. set_state has already posted the next step, hence the return past go_idle.
        ForgetCurrentFolder(tw);
        set_state(tw, WindowState::GETTING_WD);  // the server is asked for its current folder
        return;
    case 111:
    case 112:
    case 120:
    case 153:
    case 163:
    case 164:
    case 403:
        finish_interrupted_download(tw);
        break;
    case 121:
    case 154:
        // The partial file of an edit is never kept.
        GetTransferDataServices().finish_download(tw, true);
        break;
    case 114:
        GetTransferDataServices().close_upload(tw);
        // The partial file is listed afresh.
        ForgetCachedFileList(tw->hostname, tw->username, tw->work_dir);
        tw->file_list_valid = false;
        break;
    case 135:
        GetTransferDataServices().close_upload(tw);
        // The cached listing of work_dir is dropped only while the stack stands at its base. The
        // test must come before clear_dir_stack, since it reads the stack's indexes.
        if (tw->dir_stack_top == tw->dir_stack_base) {
            ForgetCachedFileList(tw->hostname, tw->username, tw->work_dir);
            tw->file_list_valid = false;
        }
        clear_dir_stack(tw);
        break;
    case 126:
    case 127:
    case 155:
        finish_interrupted_download(tw);
        clear_dir_stack(tw);
        break;
    default:
        // Copies between servers hand their whole ending to end_recursive_operation, so neither
        // the stack calls nor go_idle below run for them.
        if (InRange(interrupted, 182, 218)) {
            GetCommandSteps().end_recursive_operation(tw, kUserCanceled);
            return;
        }
        // Recursive deletes and Get Info walks reset the stack, while recursive downloads and
        // uploads clear it: 145 (RDEL_GET_LIST) resets, 125 (RGET_GET_LIST) clears, and 116
        // (DELETING_FILE) does neither and just goes idle.
        if (InRange(interrupted, 142, 147) || interrupted == 159 || interrupted == 161 ||
            InRange(interrupted, 165, 170)) {
            reset_dir_stack(tw);
        } else if (InRange(interrupted, 122, 125) || interrupted == 128 || interrupted == 158 || interrupted == 160 ||
                   interrupted == 180 || interrupted == 181 || InRange(interrupted, 129, 134) || interrupted == 136 ||
                   InRange(interrupted, 171, 179)) {
            clear_dir_stack(tw);
        }
        break;
    }
    go_idle(tw, false);
}

}  // namespace

void cancel_command(TransferWindow* tw)
{
    using namespace WindowState;
    switch (tw->ludra_state) {
    case NOT_CONNECTED:
    case IDLE_DISC:
    case IDLE:
        return;
    case CONNECTING_ASK_SECURE_PASS:
    case CONNECTING_ASK_PASS:
    case CONNECTING_ASK_PASS_FIRST:
    case CONNECTING_ASK_SSL_CERT_ERROR:
        // The sheet is taken down before the connect error is reported, so the question is gone by
        // then.
        EndTransferWindowSheet(tw);
        GetCommandSteps().do_poll_connect_error(tw, kUserCanceled);
        return;
    case CONNECTING:
    case CONNECTING_CONTINUED:
    case GETTING_INFO:
        GetCommandSteps().do_poll_connect_error(tw, kUserCanceled);
        return;
    default:
        set_state(tw, ABORTING);
        poll_soon(tw);
        return;
    }
}

void step_aborting(TransferWindow* tw)
{
    using namespace WindowState;
    // Everything from here to ftp_abort runs again on each repeat of the step, so it has to bear
    // being repeated.
    run_failure_continuation(tw);
    tw->cur_cmd = 0;
    tw->view_window_valid = false;
    tw->view_window = TextWindowRef();

    // Copied before command_done runs, so the clean-up does not depend on what that call does to
    // the window's states.
    const int interrupted = tw->last_state;
    // A window still connecting has no command to abort; it is simply disconnected.
    if (interrupted == CONNECTING || interrupted == CONNECTING_CONTINUED || interrupted == GETTING_INFO) {
        disconnect_window(tw, false, false, false);
        return;
    }
    TransferStatusUI::EndFileXfer(tw->status, kUserCanceled);
    TransferStatusUI::EndTransfer(tw->status, kUserCanceled);
    if (TransferWindow* partner = tw->partner) {
        TransferStatusUI::EndFileXfer(partner->status, kUserCanceled);
        TransferStatusUI::EndTransfer(partner->status, kUserCanceled);
    }
    ClearQueuedCommands(tw);

    // Without a protocol engine the answer is an error, which leads to the disconnect below.
    const DomainError answer = tw->protocol ? tw->protocol->ftp_abort() : DomainError::FromOSStatus(-50);
    // The command ends as canceled by the user whether the abort succeeded or failed; the abort's
    // own error goes only to the log.
    if (!answer.IsInProgress()) command_done(tw, kUserCanceled, nullptr, false, false);
    if (answer.IsInProgress()) return;  // the step runs again until the abort completes
    if (answer) {
        log_step_failure("ftp_abort", answer, tw->ludra_state);
        disconnect_window(tw, false, false, false);
        return;
    }
    if (tw->namelist) tw->namelist->RemoveAll();
    CleanUpAfterStop(tw, interrupted);
}
