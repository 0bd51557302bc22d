// How a command ends when it fails or is stopped: command_done runs the
// failure continuation, closes a retry, ends the transfer status, answers
// the scripted event that waits for the command and reports the error on
// the window. Also the continuations a command leaves behind and the
// notifications of downloads started at the top level of a window.
#pragma once

#include "core/domain_error.h"
#include "core/error.h"

#include <string>

struct TransferWindow;

inline constexpr int32_t kQuietStatus19476 = 19476;

void command_done(TransferWindow* tw, DomainError error, const char* message, bool reconnect, bool partner_too);
// Take both continuations out of the window; run the one that applies.
void run_failure_continuation(TransferWindow* tw);
void run_success_continuation(TransferWindow* tw);

// The transcript line of a failed protocol step:
// "<operation>: <domain>,<code> (state == <name>)".
void log_step_failure(const char* operation, DomainError error, int state);

void post_top_level_download_notification(TransferWindow* tw, DomainError result);
void post_top_level_folder_download_notification(TransferWindow* tw, DomainError result);
