// Copies between two servers: the destination window follows the source
// window, which walks the items and drives each file, either directly (the
// source server sends to the destination server's data port) or relayed
// through this program one chunk at a time. Exactly one of the two windows
// works at a time; each hands over to the other by setting its state.
#pragma once

#include "core/domain_error.h"

#include <cstdint>

struct TransferWindow;

// The largest relayed chunk.
inline constexpr int64_t kLargestRelayChunk = 131072;

// Ends the copy on the window and its partner: both transfer-status entries
// end with err, the folder stack is cleared and the pair unlinked; the
// partner (if any) aborts. The window then goes idle quietly, or aborts.
void end_recursive_operation(TransferWindow* tw, bool abort, DomainError err);

// The source's next state once the destination waits.
void partner_handoff(TransferWindow* source, int16_t next_state);

// The steps of each path; true when the state was one of theirs.
bool run_direct_transfer_step(TransferWindow* tw);
bool run_relay_transfer_step(TransferWindow* tw);

// Whether the pair may ask the servers to exchange the file directly.
bool direct_path_possible(TransferWindow* source, TransferWindow* destination);
// Sends the pair down the relay path for the current file.
void start_relay(TransferWindow* source, TransferWindow* destination);
// The destination's end of a file: the transcript line and the name's
// facts, then it waits.
void destination_file_done(TransferWindow* destination, int64_t size, int64_t date);
