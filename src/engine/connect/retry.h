// Retrying a step that failed on the network: the decision whether and how
// the step is tried again (on the open connection, after a keep-alive or an
// abort, or on a new connection after the retry delay), and the steps that
// carry a retry through a new connection back to the failed step.
#pragma once

#include "core/domain_error.h"

#include <cstdint>

struct TransferWindow;

// Sets up a retry of the step that just failed with `error` and changes the
// window's state: true, and the caller stops; false, and the caller reports
// the failure. `retry_state` is where the retry resumes; `cancel_cur_cmd`
// aborts the transfer in progress first; `force_reconnect` reconnects even
// on a live connection; `making_progress` (data moved since the last
// failure) neither counts nor meets the limit; `reconnect_hint` favours a
// reconnection from the second retry on.
bool retry_failed_operation(TransferWindow* tw, DomainError error, int16_t retry_state, bool cancel_cur_cmd,
                            bool force_reconnect, bool making_progress, bool reconnect_hint);

// The most retries of one step: more the longer the command had run (in
// ticks) before its step first failed.
uint32_t max_retries_after(uint32_t elapsed);

// A new, unconnected engine, and a reconnection after "RetryDelay" seconds.
void schedule_reconnect(TransferWindow* tw);

void step_retry_waiting_to_reconnect(TransferWindow* tw);  // 404
void step_retry_changing_dir(TransferWindow* tw);          // 402
