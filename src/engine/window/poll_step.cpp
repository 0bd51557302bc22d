/*
 * Drives the windows' state machines from the main run loop, one step at a time. Requests from
 * poll_soon, a wake-up timer or the protocol's callbacks end in a post carrying the window's id,
 * which leads through poll_once and do_poll to RunStep. Flags on the window merge repeated
 * requests, and a program-wide flag keeps a nested run loop from starting a second step inside the
 * first. Requests held back that way are replayed when the running step ends. A step is repeated
 * until it clears poll_again or leaves the window waiting for attention in the background.
 */
#include "engine/window/poll_step.h"

#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/services_alerts.h"
#include "core/user_action.h"
#include "engine/window/current_window.h"
#include "engine/window/engine_clock.h"
#include "engine/connect/connect.h"
#include "engine/window/idle.h"
#include "engine/window/step_families.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "platform/run_loop.h"

#include <algorithm>
#include <vector>

namespace {

// True for the whole of a step, including the time a modal question inside it runs a nested loop.
bool sPollingAnyWindow = false;
// Windows whose requests arrived while another window's step ran (a step
// that runs a modal question delivers them from its nested loop): they are
// stepped once that step has ended, instead of re-posting at once.
std::vector<uint32_t> sDeferredWindows;

class ScopedPollingAnyWindow {
public:
    ScopedPollingAnyWindow() : mSaved(sPollingAnyWindow) { sPollingAnyWindow = true; }
    ~ScopedPollingAnyWindow() { sPollingAnyWindow = mSaved; }
    ScopedPollingAnyWindow(const ScopedPollingAnyWindow&) = delete;
    ScopedPollingAnyWindow& operator=(const ScopedPollingAnyWindow&) = delete;

private:
    bool mSaved;
};

// Steps 7 to 9 of every exit, however the step was left.
class StepExit {
public:
    explicit StepExit(TransferWindow* tw) : mWindow(tw) {}
    // Runs on normal return and on exceptions alike. Without it, polling would stay set and
    // poll_once would turn away later requests for this window.
    ~StepExit()
    {
        mWindow->polling = false;
        // A request that came in during the window's own step was only noted; here it becomes a
        // real one.
        if (mWindow->poll_pending) {
            poll_later(mWindow, EngineTickCount());
            mWindow->poll_pending = false;
        }
        SetCurrentTransferWindow(nullptr);
    }
    StepExit(const StepExit&) = delete;
    StepExit& operator=(const StepExit&) = delete;

private:
    TransferWindow* mWindow;
};

// The list is swapped out first, so the loop does not walk a vector that is being added to. Each
// window gets a post rather than a direct step, and ids of closed windows are skipped.
void ReplayDeferredWindows()
{
    std::vector<uint32_t> deferred;
    deferred.swap(sDeferredWindows);
    for (uint32_t id : deferred) poll_by_id(id);
}

// Handles the states with a step of their own directly and offers the rest to the step families.
void RunStep(TransferWindow* tw)
{
    using namespace WindowState;
    switch (tw->ludra_state) {
    case NOT_CONNECTED:
    case IDLE_DISC:
        step_not_connected(tw);
        break;
    case IDLE:
        step_idle(tw);
        break;
    case TICKLING:
        step_tickling(tw);
        break;
    case ABORTING:
        step_aborting(tw);
        break;
    case RETRY_TICKLING:
        step_retry_tickling(tw);
        break;
    case RETRY_CANCELING:
        step_retry_canceling(tw);
        break;
    case CONNECTING_ASK_SECURE_PASS:
        step_connecting_ask_secure_pass(tw);
        break;
    case CONNECTING_ASK_PASS:
        step_connecting_ask_account(tw);
        break;
    case CONNECTING_ASK_PASS_FIRST:
        step_connecting_ask_pass_first(tw);
        break;
    case CONNECTING_ASK_SSL_CERT_ERROR:
        step_connecting_ask_cert(tw);
        break;
    case CONNECTING_FAILED:
        step_connecting_failed(tw);
        break;
    case CONNECTING:
        step_connecting(tw);
        break;
    case CONNECTING_CONTINUED:
        step_connecting_continued(tw);
        break;
    case GETTING_INFO:
        step_getting_info(tw);
        break;
    case SENDING_ACCT_PW:
    case SENDING_DIR_ACCT_PW:
        step_sending_account(tw);
        break;
    case GET_CHGING_DIR_ASK_PASS:
    case SENDING_DIR_ACCT_PW_ASK_PASS:
        step_asking_folder_account(tw);
        break;
    case RGET_GETTING_WD_ASK_FOLDER:
    case GET_NO_CHNG_DIR_ASK_FOLDER:
        step_waiting_for_folder(tw);
        break;
    // The chain stops at the first family that returns true, so a family placed earlier takes
    // precedence.
    default:
        // A number that no family claims runs nothing.
        run_retry_step(tw) || run_ssh_prompt_step(tw) || run_navigation_step(tw) || run_file_transfer_step(tw) ||
            run_walk_step(tw) || run_server_to_server_step(tw);
        break;
    }
}

void WakeNow(GFTP*, uint32_t id) { poll_by_id(id); }
// The callback receives the tick before the id, while poll_later_by_id takes them the other way
// round; both are uint32_t, so the compiler would not catch a swap.
void WakeAt(GFTP*, uint32_t tick, uint32_t id) { poll_later_by_id(id, tick); }
void CancelWake(GFTP*, uint32_t id) { cancel_poll_again_by_id(id); }

}  // namespace

// Carries the id instead of a pointer, so a window closed before delivery is simply not found.
void PollPort::Post() const
{
    platform::RunLoop::Main().post([id = mWindowID] {
        try {
            if (TransferWindow* tw = TransferWindowFromID(id)) {
                // Cleared before the step, so that a request made during it can post again.
                tw->poll_posted = false;
                poll_once(tw);
            }
        } catch (...) {
            LogCurrentException();
        }
    });
}

// One request waits on the loop at a time: it runs after whatever asks
// again, which is all a request asks. A listing asks once per line it
// reads, and each extra request would cost a pass of the window's step.
void poll_soon(TransferWindow* tw)
{
    if (tw->poll_posted) return;
    tw->poll_posted = true;
    tw->poll_port.Post();
}

void poll_later(TransferWindow* tw, uint32_t tick)
{
    EngineClock& clock = GetEngineClock();
    // The signed difference copes with tick wrap. For tick 100 at clock 103 it is -3, which is
    // past and polls at once; 0 still goes through a timer.
    const int32_t wait = int32_t(tick - clock.Ticks());
    if (wait < 0) {
        poll_soon(tw);
        return;
    }
    if (tw->wake_timer != 0) {
        // One timer per window, kept at the earliest request. With a wake-up pending at 7300, a
        // request for 8600 is dropped, while one for 6000 replaces it.
        if (int32_t(tick - tw->wake_tick) >= 0) return;  // an earlier wake-up is pending
        clock.CancelTimer(tw->wake_timer);
    }
    tw->wake_tick = tick;
    tw->wake_timer = clock.StartTimer(uint32_t(wait), [id = tw->window_id] {
        TransferWindow* window = TransferWindowFromID(id);
        if (window == nullptr) return;
        // The timer has fired; a leftover id would make later requests look covered by a pending
        // wake-up.
        window->wake_timer = 0;
        poll_soon(window);
    });
}

void clear_poll_again(TransferWindow* tw)
{
    tw->poll_again = 0;
}

void poll_once(TransferWindow* tw)
{
    // Reached when the window's own step runs a nested loop; StepExit asks again once that step is
    // over.
    if (tw->polling) {
        tw->poll_pending = true;
        return;
    }
    if (!IsTransferWindowOpen(tw) || tw->window_id == 0) return;
    if (sPollingAnyWindow) {
        // A window is listed once however often it asks, since a single step answers all its
        // requests.
        if (std::find(sDeferredWindows.begin(), sDeferredWindows.end(), tw->window_id) == sDeferredWindows.end())
            sDeferredWindows.push_back(tw->window_id);
        return;
    }
    // Assumes another step is wanted; a step that has nothing left to do clears this.
    tw->poll_again = 1;
    do_poll(tw);
    if (tw->poll_again != 1) return;
    // A window that waits for the user's attention in the background is
    // stepped again when the application becomes active, not in a loop.
    if (tw->awaiting_attention && ApplicationIsInBackground) return;
    // Goes back through the run loop instead of looping here, so other events get their turn
    // between steps.
    poll_later(tw, EngineTickCount());
}

// Repeats the guards of poll_once, because it can also be called directly.
void do_poll(TransferWindow* tw)
{
    ScopedErrorHandler errorHandler(tw->error_handler);
    ScopedUserAction userAction(tw->failure_description);
    if (tw->polling || tw->window_id == 0 || sPollingAnyWindow) return;

    {
        // Declared before the StepExit, so it is destroyed after it: the window's own flags are
        // reset while other steps are still held off.
        ScopedPollingAnyWindow pollingAnyWindow;
        tw->polling = true;
        SetCurrentTransferWindow(tw);
        StepExit exit(tw);
        try {
            RunStep(tw);
        } catch (...) {
            // Reported on the window; the exit still resets the guards.
            HandleCurrentException();
        }
    }
    // Stands outside the block because the program-wide flag must be down again first.
    if (!sPollingAnyWindow && !sDeferredWindows.empty()) ReplayDeferredWindows();
}

void poll_by_id(uint32_t id)
{
    if (TransferWindow* tw = TransferWindowFromID(id)) poll_soon(tw);
}

void poll_later_by_id(uint32_t id, uint32_t tick)
{
    if (TransferWindow* tw = TransferWindowFromID(id)) poll_later(tw, tick);
}

void cancel_poll_again_by_id(uint32_t id)
{
    if (TransferWindow* tw = TransferWindowFromID(id)) clear_poll_again(tw);
}

void set_protocol_callbacks(TransferWindow* tw)
{
    // The id is handed over as it is now, so this must run after the window has its id and again
    // for a new protocol object.
    if (tw->protocol) tw->protocol->SetCallbacks(WakeNow, WakeAt, CancelWake, tw->window_id);
}

// Restarts the windows that poll_once left unstepped while they waited for attention in the
// background.
void transfer_windows_application_became_active()
{
    if (twinds == nullptr) return;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        TransferWindow* tw = &twinds[slot];
        if (tw->window_id != 0 && tw->awaiting_attention) poll_soon(tw);
    }
}

bool polling_any_window()
{
    return sPollingAnyWindow;
}
