// The window's command queue, first in first out, held by its annex. The
// dispatcher appends; the idle steps take one command at a time and start
// it through run_command; the stop step clears it. The window glue's
// queue operations run these unless a window library replaces them.
#pragma once

#include "engine/commands/queued_command.h"

#include <optional>

QueuedCommandArgs build_queued_command_args(int32_t command, const ItemAccessSpecConstPtr& item,
                                            const CodedFFnameList* names,
                                            const std::vector<std::filesystem::path>* files, uint64_t flags,
                                            std::shared_ptr<const Utilities::ApplicationRef> application,
                                            std::function<void(TransferWindow*)> success,
                                            std::function<void(TransferWindow*)> failure, RemoteItemSpecPtr spec);

// Reserves a transfer-status serial, appends the command and asks for a poll.
void QueueCommand(TransferWindow* tw, std::function<void(TransferWindow*)> before_run, QueuedCommandArgs arguments);

// Starts the command at the front, if any; a start that fails is reported
// on the window and ends the command's status entry with its error.
void run_next_queued_command(TransferWindow* tw);
// Destroys every waiting entry; the one already taken stays.
void clear_queued_commands(TransferWindow* tw);
// Commands wait, or the one taken last still counts as the window's work.
bool has_queued_commands(TransferWindow* tw);

// The bound function of every queue entry.
int32_t run_queued_command(TransferWindow* tw, int32_t serial, const QueuedCommandArgs& arguments,
                           const std::function<void(TransferWindow*)>& before_run);
