// What the download, upload and view steps share: the window's transfer
// buffer, the stall limit, the errors after which the connection stays
// usable, the next name of a command and the transcript of a failed step.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct TransferWindow;

// The largest transfer buffer (a setting with no key: its only value is this).
inline constexpr int64_t kTransferBufferSize = 131072;

// The window's transfer buffer, made or resized to `size` bytes.
char* transfer_buffer(TransferWindow* tw, int64_t size);
// (stall_count + 1) periods of "StallTimeout" seconds, in ticks; 0 while
// stall detection is off ("StallTimeout" 0).
uint32_t stall_timeout_ticks(const TransferWindow* tw);
// Whether a step whose last progress came at the tick `since` has stalled;
// never while stall detection is off.
bool has_stalled(const TransferWindow* tw, uint32_t since);
// A poll at the stall deadline of progress at `since`; none while stall
// detection is off, when only the protocol engine wakes the window.
void poll_at_stall_deadline(TransferWindow* tw, uint32_t since);
// Bytes of the file in transfer that have reached their end.
int64_t unbuffered_bytes(const TransferWindow* tw);
// A refusal about this one file, by the server or by the engine itself (a
// name no command line can carry): the connection stays usable and the
// failure is reported at once, never retried.
bool is_file_refusal(DomainError error);
// The same, or a transfer the server refused for good (a 5xx reply, which
// comes as a failed transfer): trying again would only hear it again.
bool is_server_refusal(TransferWindow* tw, DomainError error);
// The command succeeded: the window goes idle (notifying) and then the
// command's success continuation runs, taken out first so that a command
// that go_idle starts keeps its own.
void end_command_successfully(TransferWindow* tw);
// Moves the next name of the command into cur_name; false when none is left.
bool take_next_name(TransferWindow* tw);
// A failure after which the connection stays usable (a refusal, or a
// reply the engine did not expect about this file).
bool is_file_level_error(DomainError error);
// The download folder of the preferences ("UseDownloadFolder",
// "DownloadFolder"), the default's folder made when it is not there yet:
// none when the setting is off, the default's folder cannot be made, or the
// folder the user chose cannot be found; `missing` is set for the last.
std::optional<std::filesystem::path> download_folder_setting(bool* missing = nullptr);
