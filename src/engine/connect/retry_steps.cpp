#include "engine/connect/retry.h"

#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/connect/connect.h"
#include "engine/window/disconnect.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/connect/protection.h"
#include "engine/window/step_families.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "protocol/sftp/sftp_errors.h"

using namespace WindowState;

namespace {

// A command that had run this long before its step failed reconnects from
// the second retry on (20 seconds).
constexpr uint32_t kLongCommandTicks = 1201;

}  // namespace

uint32_t max_retries_after(uint32_t elapsed)
{
    uint32_t most = 3;
    if (elapsed >= 601) ++most;
    if (elapsed >= 6001) ++most;
    if (elapsed >= 60001) ++most;
    return most;
}

bool retry_failed_operation(TransferWindow* tw, DomainError error, int16_t retry_state, bool cancel_cur_cmd,
                            bool force_reconnect, bool making_progress, bool reconnect_hint)
{
    tprintf("retry_failed_operation derr = %d, %d retry_state = %s cancel_cur_cmd = %d force_reconnect = %d "
            "tw->retry_reconnect_count = %d making_progress = %d, tw->retry_count = %d\n",
            int(error.GetDomain()), int(error.GetCode()), state_name(retry_state), int(cancel_cur_cmd),
            int(force_reconnect), int(tw->retry_reconnect_count), int(making_progress), int(tw->retry_count));
    if (DisableAutoRetry.Get()) {
        tprintf("retry_failed_operation() auto-retry is disabled\n");
        return false;
    }
    const uint32_t now = EngineTickCount();
    if (tw->retry_count == 0) tw->retry_start_tick = now;
    const uint32_t elapsed = tw->retry_start_tick - tw->cmd_start_tick;
    const int32_t maxRetries = int32_t(max_retries_after(elapsed));
    if (!tw->retry_work_dir_valid) {
        tprintf("retry_failed_operation() not tw->retry_work_dir_valid\n");
        return false;
    }
    const uint32_t sinceFirst = now - tw->retry_start_tick;
    if (int32_t(tw->retry_count) >= maxRetries && !making_progress) {
        tprintf("retry_failed_operation() (tw->retry_count (%d) >= max_retries (%d)) and not making_progress\n",
                int(tw->retry_count), int(maxRetries));
        return false;
    }
    if (error == SFTP_PERMISSION_DENIED_ERR) {
        tprintf("retry_failed_operation() derr == SFTP_PERMISSION_ERR\n");
        return false;
    }
    if (!making_progress) ++tw->retry_count;

    tw->retrying = true;
    tw->retry_error = error;
    SetTextField(tw->retry_message, tw->protocol ? tw->protocol->ftp_server_message() : std::string());
    tw->retry_command_failure_description = tw->command_failure_description;
    tw->retry_failure_description = tw->failure_description.str();
    tw->retry_failed_state = tw->ludra_state;
    tw->retry_state = retry_state;

    // From the second retry on, a long command (or one whose caller gave the
    // hint) reconnects when it has not yet, or when its failures came fast
    // compared with how long it had run.
    bool reconnectAnyway = false;
    if (tw->retry_count >= 2 && (reconnect_hint || elapsed >= kLongCommandTicks))
        reconnectAnyway = uint64_t(sinceFirst) * 5 < elapsed || tw->retry_reconnect_count == 0;

    if (tw->protocol && tw->protocol->ftp_connected() && !force_reconnect && !reconnectAnyway) {
        if (cancel_cur_cmd) {
            set_state(tw, RETRY_CANCELING);
        } else {
            tw->retry_tickle_tick = now;
            set_state(tw, RETRY_TICKLING);
        }
    } else {
        schedule_reconnect(tw);
    }
    return true;
}

void schedule_reconnect(TransferWindow* tw)
{
    ++tw->retry_reconnect_count;
    tw->sent_saved_password = false;
    // Without a new engine there is nothing to connect with: the waiting
    // state then fails the connection attempt with this status instead.
    if (const int32_t status = create_protocol(tw)) tw->connect_error = DomainError::FromOSStatus(status);
    tw->reconnect_tick = EngineTickCount() + uint32_t(RetryDelay.Get()) * 60u;
    set_state(tw, RETRY_WAITING_TO_RECONNECT);
}

void step_retry_waiting_to_reconnect(TransferWindow* tw)
{
    if (int32_t(EngineTickCount() - tw->reconnect_tick) >= 0) {
        set_state(tw, tw->protocol ? CONNECTING : CONNECTING_FAILED);
        return;
    }
    clear_poll_again(tw);
    poll_later(tw, tw->reconnect_tick);
}

void step_retry_changing_dir(TransferWindow* tw)
{
    tw->upload_completed = false;
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    const DomainError answer = tw->protocol->ftp_cwd(tw->retry_work_dir);
    if (answer.IsInProgress()) return;
    if (!answer) {
        set_state(tw, tw->retry_state);
        return;
    }
    command_done(tw, answer, tw->protocol->ftp_server_message().c_str(), false, false);
    log_step_failure("ftp_cwd", answer, tw->ludra_state);
    disconnect_window(tw, false, false, false);
}

bool run_retry_step(TransferWindow* tw)
{
    switch (tw->ludra_state) {
    case RETRY_WAITING_TO_RECONNECT:
        step_retry_waiting_to_reconnect(tw);
        return true;
    case RETRY_CHANGING_DIR:
        step_retry_changing_dir(tw);
        return true;
    case SENDING_PBSZ:
    case SENDING_PROT:
    case SENDING_TEST_PWD:
    case SENDING_DUMMY_PASSWORD:
    case ENABLING_ENCRYPTION:
    case DISABLING_ENCRYPTION:
        run_protection_step(tw);
        return true;
    default:
        return false;
    }
}
