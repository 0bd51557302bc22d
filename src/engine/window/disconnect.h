// Closing a window's connection. The protocol engine is detached from the
// window at once and retired in the background: a second later it no
// longer reaches any window, logs out when the window was idle and still
// connected (waiting at most 30 seconds for the answer), drops its streams
// and is deleted.
#pragma once

#include <cstdint>

struct TransferWindow;

inline constexpr uint32_t kRetirementDelayTicks = 60;  // 1 second, and the interval of the later checks
inline constexpr uint32_t kQuitWaitTicks = 1800;       // 30 seconds

// forget_location: the window goes back to 0 and forgets its folder;
// otherwise a window past connecting keeps it in 1. clear_password empties
// the password when the location is forgotten; after_failure names the
// failed step's state as the one that ran.
void disconnect_window(TransferWindow* tw, bool forget_location, bool clear_password, bool after_failure);

// Brings a stopped download's resume record up to date and closes its local
// file, deleting it only when the download cannot be resumed.
void finish_interrupted_download(TransferWindow* tw);
