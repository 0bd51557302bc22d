// Operations of the engine's connecting, command, retry, recursive and
// scripting steps that the idle, stop and completion code calls. Their own
// code installs a CommandSteps object at start-up; the quiet defaults below
// run until then (no command starts, no reconnection is scheduled).
#pragma once

#include "core/domain_error.h"
#include "engine/installed_service.h"

#include <cstdint>
#include <memory>

struct TransferWindow;

// The event class of scripted searches, whose failures are also shown.
inline constexpr uint32_t kSearchEventClass = 0x522A6368;  // 'R*ch'

class CommandSteps {
public:
    virtual ~CommandSteps() = default;
    // Starts the waiting command cur_cmd; non-zero: it could not start.
    virtual int32_t do_command_now(TransferWindow*) { return 0; }
    // The connection error path of a connecting window.
    virtual void do_poll_connect_error(TransferWindow*, DomainError) {}
    // Reconnects to retry the failed step.
    virtual void schedule_reconnect(TransferWindow*) {}
    // Finishes the suspended event of the window with the result.
    virtual void resume_apple_event(TransferWindow*, DomainError) {}
    // The class of the suspended event `id`; 0 when no event has that id.
    virtual uint32_t suspended_event_class(uint64_t /*id*/) { return 0; }
    // Ends a server-to-server transfer with the result.
    virtual void end_recursive_operation(TransferWindow*, DomainError) {}
    // The new-connection sheet for the window after the error.
    virtual void new_connection_window(TransferWindow*, DomainError) {}
};

inline void InstallCommandSteps(std::unique_ptr<CommandSteps> steps)
{
    InstalledService<CommandSteps>::Install(std::move(steps));
}
inline CommandSteps& GetCommandSteps() { return InstalledService<CommandSteps>::Get(); }
