/*
 * Holds commands for a window until its current work is over and starts them one by one.
 * QueueCommand stores the arguments with a function that leads to run_queued_command, then posts a
 * poll; run_next_queued_command moves the front entry into current_queued_command and calls that
 * function. The entry stays there until the next call, so has_queued_commands still counts it
 * after the queue is empty. Exceptions at the start become a status, which is shown on the window.
 */
#include "engine/commands/command_queue.h"

#include "core/exception_logging.h"
#include "engine/commands/command_start.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"

QueuedCommandArgs build_queued_command_args(int32_t command, const ItemAccessSpecConstPtr& item,
                                            const CodedFFnameList* names,
                                            const std::vector<std::filesystem::path>* files, uint64_t flags,
                                            std::shared_ptr<const Utilities::ApplicationRef> application,
                                            std::function<void(TransferWindow*)> success,
                                            std::function<void(TransferWindow*)> failure, RemoteItemSpecPtr spec)
{
    QueuedCommandArgs arguments;
    arguments.command = command;
    arguments.item = item;
    // A copy: the caller may change its list after queuing.
    if (names != nullptr) arguments.names = std::make_shared<CodedFFnameList>(*names);
    if (files != nullptr) arguments.files = *files;
    arguments.flags = flags;
    arguments.application = std::move(application);
    arguments.success = std::move(success);
    arguments.failure = std::move(failure);
    arguments.spec = std::move(spec);
    return arguments;
}

void QueueCommand(TransferWindow* tw, std::function<void(TransferWindow*)> before_run, QueuedCommandArgs arguments)
{
    QueuedCommand entry;
    // The serial is reserved at queuing time and travels with the entry, so BeginQueuedOperation
    // can later find the same status entry.
    entry.serial = TransferStatusUI::PreallocateQueuedOperation(tw);
    entry.function = [before_run = std::move(before_run)](TransferWindow* window, int32_t serial,
                                                          const QueuedCommandArgs& args) {
        return run_queued_command(window, serial, args, before_run);
    };
    entry.arguments = std::move(arguments);
    tw->mAnnex->command_queue.push_back(std::move(entry));
    // Posted after the append, so that the poll finds the command in the queue.
    post_poll(tw);
}

void run_next_queued_command(TransferWindow* tw)
{
    TransferWindowAnnex* annex = tw->mAnnex.get();
    if (annex == nullptr) return;
    // Lets go of the command taken last time, even when nothing follows; otherwise the window
    // would count as having queued work forever.
    annex->current_queued_command.reset();
    if (!annex->command_queue.empty()) {
        // Copied into the annex before the pop, so the reference below stays valid while the
        // command runs, even if the start clears the waiting entries.
        annex->current_queued_command = annex->command_queue.front();
        annex->command_queue.pop_front();
        const QueuedCommand& entry = *annex->current_queued_command;
        const int32_t status = entry.function(tw, entry.serial, entry.arguments);
        // A failed start is never dropped unseen: the window shows it and its
        // status entry ends with the error.
        if (status != 0) {
            const DomainError error = DomainError::FromOSStatus(status);
            ReportCommandError(tw, status, "");
            TransferStatusUI::EndTransfer(tw->status, error);
        }
    }
    // Runs for an empty queue too, so the edited mark goes away once the window is no longer busy.
    SetTransferWindowEdited(tw, IsTransferWindowBusy(tw));
}

void clear_queued_commands(TransferWindow* tw)
{
    if (tw->mAnnex) tw->mAnnex->command_queue.clear();
}

bool has_queued_commands(TransferWindow* tw)
{
    return tw->mAnnex && (!tw->mAnnex->command_queue.empty() || tw->mAnnex->current_queued_command.has_value());
}

int32_t run_queued_command(TransferWindow* tw, int32_t serial, const QueuedCommandArgs& arguments,
                           const std::function<void(TransferWindow*)>& before_run)
{
    try {
        // The hook runs ahead of the status entry and the command; if it throws, neither is begun
        // and the status goes back to the caller.
        if (before_run) before_run(tw);
        TransferStatusUI::BeginQueuedOperation(tw, serial);
        // The false is from_event: a queued command does not suspend a scripted request.
        return run_command(arguments.command, tw, arguments.names.get(), &arguments.files, arguments.flags,
                           arguments.application, false, arguments.success, arguments.failure, arguments.spec);
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}
