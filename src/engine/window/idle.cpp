/*
 * Decides what a window does between commands and keeps its connection alive meanwhile. Step
 * sequences end in go_idle, which fetches one missing piece of information per call, then starts
 * the waiting command or lets the window rest. A resting window is stepped by step_idle, which
 * runs queued commands, checks the connection and then disconnects, sends a keep-alive or sets its
 * next wake-up. The two retry steps test or abort on an existing connection and either return to
 * retry_state or schedule a reconnect.
 */
#include "engine/window/idle.h"

#include "core/exception_logging.h"
#include "core/services_alerts.h"
#include "core/services_notifications.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/commands/command_start.h"
#include "engine/commands/command_steps.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/disconnect.h"
#include "engine/window/engine_clock.h"
#include "engine/browse/navigation.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"

#include <cstring>

namespace {

// The keep-alive switch has no key and no storage but its built-in value.
constexpr bool kKeepAliveEnabled = true;

// The earlier of two ticks, as 32-bit ticks wrap.
uint32_t EarlierTick(uint32_t a, uint32_t b)
{
    // The signed difference gives the right order across the wrap while the ticks lie less than
    // 2^31 apart. For a = 0xFFFFFFF0 and b = 0x10 it is -32, so a is the earlier.
    return int32_t(a - b) <= 0 ? a : b;
}

// A non-zero status means the command failed to start, so it is finished here through command_done
// with that error.
void StartCommandNow(TransferWindow* tw)
{
    const int32_t status = do_command_now(tw);
    if (status != 0) command_done(tw, DomainError::FromOSStatus(status), nullptr, false, false);
}

// A failure to record the folder is logged and dropped, so that go_idle still reaches the idle
// state.
void RememberFolder(TransferWindow* tw)
{
    if (!tw->work_dir_valid) return;
    try {
        history_push(tw, tw->work_dir);
    } catch (...) {
        LogCurrentException();
    }
}

}  // namespace

// A false result can mean that the window was just disconnected here, so a caller must stop its
// idle work at once.
bool ftp_idle(TransferWindow* tw)
{
    if (tw->window_id == 0 || tw->ludra_state != WindowState::IDLE || !tw->protocol) return false;
    bool lost = false;
    const DomainError answer = tw->protocol->ftp_connection_lost(&lost);
    if (!answer) {
        if (!lost) return true;
        disconnect_window(tw, false, false, false);
        return false;
    }
    command_done(tw, answer, nullptr, false, false);
    log_step_failure("ftp_idle", answer, tw->ludra_state);
    disconnect_window(tw, false, false, false);
    return false;
}

void go_idle(TransferWindow* tw, bool notify)
{
    // With a command still waiting, the transfer display is left open for it.
    if (tw->cur_cmd == 0) TransferStatusUI::EndTransfer(tw->status, kDomainErrorNone);
    tw->command_failure_description.clear();
    tw->failure_description.clear();
    // Decided before the suspended event is resumed below, so a window that held one is not
    // announced, whatever resuming does to the field.
    const bool notifyNow = notify && ApplicationIsInBackground && !GetTransferWindowGlue().HasQueuedCommands(tw) &&
                           tw->suspended_event == 0;

    // This check and the next ones each set a state and return. The order matters: the listing is
    // compared with work_dir, which must be valid first.
    if (!tw->info_valid) {
        set_state(tw, WindowState::GETTING_INFO);
        return;
    }
    if (!tw->work_dir_valid) {
        set_state(tw, WindowState::GETTING_WD);
        return;
    }
    UpdateTransferWindowTitle(tw);
    // These commands run without a fresh listing.
    if (tw->cur_cmd == 2 || (tw->cur_cmd == 7 && tw->cmd_flags == 4096)) {
        StartCommandNow(tw);
        return;
    }
    // A valid listing of another folder counts as missing too.
    if (!tw->file_list_valid || std::strcmp(tw->list_dir, tw->work_dir) != 0) {
        invalidate_file_list(tw);
        set_state(tw, WindowState::GETTING_LIST);
        return;
    }
    if (tw->cur_cmd != 0) {
        StartCommandNow(tw);
        return;
    }
    if (tw->suspended_event != 0) GetCommandSteps().resume_apple_event(tw, kDomainErrorNone);
    // The link is cleared on both sides. poll_soon merely posts a request, so the partner's step
    // runs after the link is gone.
    if (TransferWindow* partner = tw->partner) {
        poll_soon(partner);
        partner->partner = nullptr;
        tw->partner = nullptr;
    }
    RememberFolder(tw);
    set_state(tw, WindowState::IDLE);
    if (notifyNow) do_notif(NotifyOptions.Get(), NotifySound.Get().c_str(), false);
}

void go_idle_quietly(TransferWindow* tw)
{
    go_idle(tw, false);
}

void step_not_connected(TransferWindow* tw)
{
    // poll_once sets poll_again to 1 before the step; clearing it lets the window rest. Doing so
    // first leaves alone whatever starting a queued command sets.
    clear_poll_again(tw);
    RunNextQueuedCommand(tw);
}

void step_idle(TransferWindow* tw)
{
    if (tw->info_list) tw->info_list->RemoveAll();
    clear_poll_again(tw);
    RunNextQueuedCommand(tw);
    // Also stops here when the queued command has moved the window out of the idle state.
    if (!ftp_idle(tw)) return;

    const bool tickleServer = TickleServer.Get();
    const uint64_t now = EngineTickCount();
    // With idle_since at 1000, the window is disconnected from tick 19000 on.
    if (!tickleServer && now >= uint64_t(tw->idle_since) + kIdleDisconnectTicks) {
        disconnect_window(tw, false, false, false);
        return;
    }
    if (kKeepAliveEnabled && now >= uint64_t(tw->tickle_tick) + kKeepAliveTicks) {
        set_state(tw, WindowState::TICKLING);
        return;
    }
    // Takes the earliest of the candidates. With now 5000, idle_since 1000, tickle_tick 4000 and
    // TickleServer off, these are 8600, 19000 and 7300, so the window wakes at 7300.
    uint32_t deadline = uint32_t(now) + kIdleWakeUpTicks;
    if (!tickleServer) deadline = EarlierTick(deadline, tw->idle_since + kIdleDisconnectTicks);
    if (kKeepAliveEnabled) deadline = EarlierTick(deadline, tw->tickle_tick + kKeepAliveTicks);
    poll_later(tw, deadline);
}

void step_tickling(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    const DomainError answer = tw->protocol->ftp_tickle();
    // An answer still in progress changes nothing, so the state stays and the window is polled
    // again.
    if (!answer) {
        go_idle(tw, false);
    } else if (!answer.IsInProgress()) {
        log_step_failure("ftp_tickle", answer, tw->ludra_state);
        disconnect_window(tw, false, false, false);
    }
}

void step_retry_tickling(TransferWindow* tw)
{
    if (!tw->protocol || !tw->protocol->ftp_connected()) {
        tprintf("%s not connected\n", state_name(tw->ludra_state));
        GetCommandSteps().schedule_reconnect(tw);
        return;
    }
    const DomainError answer = tw->protocol->ftp_tickle();
    if (!answer) {
        set_state(tw, tw->retry_state);
    } else if (answer.IsInProgress()) {
        // With retry_tickle_tick at 1000, the wait is given up from tick 1601 on.
        if (EngineTickCount() > tw->retry_tickle_tick + kKeepAliveAnswerTicks) {
            tprintf("%s timeout waiting for ftp_tickle() response, reconnecting\n", state_name(tw->ludra_state));
            GetCommandSteps().schedule_reconnect(tw);
        }
    } else {
        log_step_failure("ftp_tickle", answer, tw->ludra_state);
        GetCommandSteps().schedule_reconnect(tw);
    }
}

// Waits for the abort without a time limit of its own; success resumes at retry_state, and a
// failure or missing protocol leads to a reconnect.
void step_retry_canceling(TransferWindow* tw)
{
    if (!tw->protocol) {
        GetCommandSteps().schedule_reconnect(tw);
        return;
    }
    const DomainError answer = tw->protocol->ftp_abort();
    if (!answer) {
        set_state(tw, tw->retry_state);
    } else if (!answer.IsInProgress()) {
        log_step_failure("ftp_abort", answer, tw->ludra_state);
        GetCommandSteps().schedule_reconnect(tw);
    }
}
