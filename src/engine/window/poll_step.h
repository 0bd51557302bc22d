// The poll step: how a window's state machine is stepped. Any event that
// may move a window on posts a poll request to its port; the request is
// delivered on a later turn of the main run loop and runs one step of the
// window's current state (do_poll). Only one step runs at a time in the
// whole process. A step that waits clears poll_again or arranges its own
// wake-up; one that does neither is stepped again on the next turn.
#pragma once

#include <cstdint>

struct TransferWindow;

// Posts one poll request to the window's port; never waits.
void poll_soon(TransferWindow* tw);
inline void post_poll(TransferWindow* tw) { poll_soon(tw); }
// Polls at `tick`: at once when it has passed, else by the window's one-shot
// wake-up timer, which keeps only the earliest pending wake-up.
void poll_later(TransferWindow* tw, uint32_t tick);
// The port's handler: one step now, or a replay after the running one.
void poll_once(TransferWindow* tw);
void clear_poll_again(TransferWindow* tw);
// One step of the window's state machine; called only by poll_once.
void do_poll(TransferWindow* tw);

// The same by window id, for callbacks that may outlive the window: an id
// of 0 or one that no slot holds does nothing. These are the three wake
// callbacks given to a protocol engine, with the window id as context.
void poll_by_id(uint32_t id);
void poll_later_by_id(uint32_t id, uint32_t tick);
void cancel_poll_again_by_id(uint32_t id);

// Hands the window's wake callbacks, with its id, to its protocol engine.
void set_protocol_callbacks(TransferWindow* tw);

// For the application shell when the application becomes active: windows
// that wait for the user's attention are stepped again.
void transfer_windows_application_became_active();

// A step of some window is running.
bool polling_any_window();
