// What a window does with no command to run: the resting steps of a window
// with and without a connection, the keep-alive, and the common return to
// the idle state at the end of every step sequence.
#pragma once

#include <cstdint>

struct TransferWindow;

// Ticks of 1/60 second.
inline constexpr uint32_t kIdleDisconnectTicks = 18000;  // 5 minutes, when "TickleServer" is off
inline constexpr uint32_t kKeepAliveTicks = 3300;        // 55 seconds after tickle_tick
inline constexpr uint32_t kIdleWakeUpTicks = 3600;       // an idle window wakes at least this often
inline constexpr uint32_t kKeepAliveAnswerTicks = 600;   // longest keep-alive wait while retrying

// True when the window is open, idle (106) and its connection still up.
// A lost connection is closed quietly; any other failure of the check is
// reported first.
bool ftp_idle(TransferWindow* tw);
// Ends a step sequence: re-reads what the window is missing (server
// information, current folder, listing), starts the waiting command or
// becomes idle, notifying in the background when asked.
void go_idle(TransferWindow* tw, bool notify);
void go_idle_quietly(TransferWindow* tw);

// Steps of the resting and keep-alive states.
void step_not_connected(TransferWindow* tw);   // 0, 1
void step_idle(TransferWindow* tw);            // 106
void step_tickling(TransferWindow* tw);        // 137
void step_retry_tickling(TransferWindow* tw);  // 400
void step_retry_canceling(TransferWindow* tw); // 401
