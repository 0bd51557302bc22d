// The user's Stop: ends a question on screen or a connection attempt, or
// moves any working state to ABORTING, whose step repeats until the
// protocol engine's abort has completed and then cleans up after the
// interrupted step.
#pragma once

#include <cstdint>

struct TransferWindow;

inline constexpr int32_t kUserCanceledErr = -128;

void cancel_command(TransferWindow* tw);
void step_aborting(TransferWindow* tw);  // 107
