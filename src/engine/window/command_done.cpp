/*
 * Settles the end of a command in a fixed order: continuation, retry, transfer status, then the
 * answer to a waiting event or a report on the window. command_done chooses the route from three
 * things: whether an event waits, its class, and whether the error is a quiet one. The
 * continuation runners empty the window's pair before they call, so one command's end cannot run
 * both. The notification functions stand apart from this and judge by state and stack depth
 * whether a download belongs to the top level.
 */
#include "engine/window/command_done.h"

#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "core/user_action.h"
#include "engine/commands/command_steps.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/disconnect.h"
#include "engine/window/stop.h"
#include "engine/services/transfer_data_services.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "platform/value.h"

#include <optional>
#include <utility>

namespace {

// Quiet errors are not shown on the window, but command_done still passes them to a waiting event.
bool IsQuiet(DomainError error)
{
    return error == DomainError::FromOSStatus(kUserCanceledErr) || error == DomainError::FromOSStatus(kQuietStatus19476);
}

// The error now reports the step that failed first, not its retry.
void CloseRetry(TransferWindow* tw, DomainError& error, std::string& message, bool& reconnect)
{
    // If the first try failed with error A and the retry with error B, A and its texts are
    // reported and no reconnect follows. A cancel during the retry is kept as it is, along with
    // the caller's reconnect flag.
    if (!(error == DomainError::FromOSStatus(kUserCanceledErr))) {
        error = tw->retry_error;
        message = tw->retry_message;
        tw->command_failure_description = tw->retry_command_failure_description;
        tw->failure_description = tw->retry_failure_description;
        reconnect = false;
    }
    // An interrupted upload may have changed the server folder, so its cached listing is dropped
    // and the upload closed. Only the recursive upload has a directory stack to clear as well.
    if (tw->retry_failed_state == WindowState::RPUT_SENDING) {
        ForgetCachedFileList(tw->hostname, tw->username, tw->retry_work_dir);
        GetTransferDataServices().close_upload(tw);
        clear_dir_stack(tw);
    } else if (tw->retry_failed_state == WindowState::PUT_SENDING) {
        ForgetCachedFileList(tw->hostname, tw->username, tw->retry_work_dir);
        GetTransferDataServices().close_upload(tw);
    }
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
}

void AnswerEvents(TransferWindow* tw, DomainError error, bool partner_too)
{
    CommandSteps& steps = GetCommandSteps();
    steps.resume_apple_event(tw, error);
    if (partner_too && tw->partner) steps.resume_apple_event(tw->partner, error);
}

// Raised with its backtrace so that a trace report is written, and handed
// at once to the current error handler: the window's own during a step.
void Report(TransferWindow* tw, DomainError error, const std::string& message, bool reconnect)
{
    // Uses the description on the window, which CloseRetry may just have put back to that of the
    // first failure.
    ScopedUserAction userAction(tw->failure_description);
    try {
        ThrowWithBacktrace(TransferWindowError{error, message, reconnect, tw});
    } catch (...) {
        HandleCurrentException();
    }
}

}  // namespace

void log_step_failure(const char* operation, DomainError error, int state)
{
    tprintf("%s: %d,%d (state == %s)\n", operation, error.GetDomain(), error.GetCode(), state_name(state));
}

void run_failure_continuation(TransferWindow* tw)
{
    if (!tw->mAnnex) return;
    // The continuation is taken out before it runs, so it can start a command with new
    // continuations and is not called again if that command ends inside it.
    TransferWindowContinuation failure = std::exchange(tw->mAnnex->failure_continuation, {});
    tw->mAnnex->success_continuation = {};
    if (failure) failure(tw);
}

// The mirror of run_failure_continuation: the failure continuation is dropped before the success
// one runs. A window without mAnnex has neither.
void run_success_continuation(TransferWindow* tw)
{
    if (!tw->mAnnex) return;
    TransferWindowContinuation success = std::exchange(tw->mAnnex->success_continuation, {});
    tw->mAnnex->failure_continuation = {};
    if (success) success(tw);
}

void command_done(TransferWindow* tw, DomainError error, const char* message, bool reconnect, bool partner_too)
{
    // A throwing continuation is only logged; the status, the waiting event and the report must
    // still be dealt with.
    try {
        run_failure_continuation(tw);
    } catch (...) {
        LogCurrentException();
    }
    std::string text = message ? message : "";
    // This has to come before the status and the quiet test, since it can replace the error, the
    // text and the reconnect flag they depend on.
    if (tw->retrying) CloseRetry(tw, error, text, reconnect);
    TransferStatusUI::EndTransfer(tw->status, error);

    uint64_t event = tw->suspended_event;
    // The window's own event comes first; the partner's counts only when the caller asked for it.
    if (event == 0 && partner_too && tw->partner) event = tw->partner->suspended_event;
    const bool quiet = IsQuiet(error);
    tw->cur_cmd = 0;

    // The class is read before AnswerEvents resumes the event, because the choice at the end still
    // needs it.
    const uint32_t eventClass = event == 0 ? 0 : GetCommandSteps().suspended_event_class(event);
    if (event != 0 && eventClass == kGetURLEventClass && !quiet) {
        // An address given at launch is the user's own command: its failure
        // is shown in the window as any other command's is, and the launch
        // gets the answer too.
        AnswerEvents(tw, error, partner_too);
        Report(tw, error, text, reconnect);
        return;
    }
    if (event == 0) {
        // With no event waiting, a loud error is reported along with the reconnect flag. A quiet
        // one shows nothing, but if a reconnect was asked for, the window is disconnected and a
        // connection window opened.
        if (!quiet) {
            Report(tw, error, text, reconnect);
        } else if (reconnect) {
            disconnect_window(tw, false, false, false);
            GetCommandSteps().new_connection_window(tw, error);
        }
        return;
    }
    AnswerEvents(tw, error, partner_too);
    // A scripted command that would need a reconnect closes its window instead of asking the user.
    // The return keeps the code below from using a closed window.
    if (reconnect) {
        disconnect_window(tw, false, false, false);
        CloseTransferWindow(tw);
        return;
    }
    // Scripted searches also show what went wrong; other events only get
    // the answer.
    if (!quiet && eventClass == kSearchEventClass) Report(tw, error, text, false);
}

namespace {

// Gives an empty text when no URL can be made from the path.
std::string FileURL(const std::filesystem::path& path, bool isFolder)
{
    const platform::UrlRef url = platform::Url::FromFilePath(path.string(), isFolder);
    return url ? url->text() : std::string();
}

bool IsTopLevel(const TransferWindow* tw)
{
    return !tw->mirror_xfer;
}

void Notify(TransferWindow* tw, const std::string& source, DomainError result)
{
    std::filesystem::path local;
    std::optional<DomainError> error;
    std::string destination;
    // A failed download is posted with its error and an empty destination. The local file is
    // looked up only after success, and not finding it turns the success into an error.
    if (result) {
        error = result;
    } else if (GetTransferDataServices().get_download_fsref(tw, local) != 0 || local.empty()) {
        error = DomainError::FromOSStatus(-43);  // the local file cannot be found
    } else {
        destination = FileURL(local, false);
    }
    GetTransferWindowGlue().PostTopLevelDownloadNotification(tw, source, destination, error);
}

}  // namespace

// Must be called while the window is still in a retrieving state; after the state has moved on
// nothing is posted.
void post_top_level_download_notification(TransferWindow* tw, DomainError result)
{
    const int s = tw->ludra_state;
    if (!IsTopLevel(tw) || !(s == WindowState::GET_RETRIEVING || s == WindowState::RGET_RETRIEVING)) return;
    if (tw->dir_stack_top > tw->dir_stack_base) return;  // inside a recursive descent
    Notify(tw, GetTransferWindowGlue().TransferWindowItemURL(tw, tw->cur_name), result);
}

void post_top_level_folder_download_notification(TransferWindow* tw, DomainError result)
{
    if (!IsTopLevel(tw) || tw->ludra_state != WindowState::RGET_GETTING_WD) return;
    // Exactly one level on the stack means the folder the user chose. With a base of 0, a top of 1
    // posts and a top of 2 is a subfolder, which stays silent.
    if (tw->dir_stack_top != tw->dir_stack_base + 1) return;
    std::optional<DomainError> error;
    if (result) error = result;
    const std::string destination = FileURL(tw->local_folder, true);
    GetTransferWindowGlue().PostTopLevelDownloadNotification(tw, GetTransferWindowGlue().CurrentLocationURL(tw),
                                                             destination, error);
}
