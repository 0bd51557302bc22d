// Operations of the engine's connecting, command, retry, recursive and
// scripting steps that the idle, stop and completion code calls. The class's
// own operations run the engine's steps (engine/step_families.h); tests
// install a recording CommandSteps in their place.
#pragma once

#include "core/domain_error.h"
#include "engine/services/installed_service.h"

#include <cstdint>
#include <memory>
#include <string>

struct TransferWindow;

// The event class of scripted searches, whose failures are also shown.
inline constexpr uint32_t kSearchEventClass = 0x522A6368;  // 'R*ch'
// The class of the events that carry an address given at launch.
inline constexpr uint32_t kGetURLEventClass = 0x4755524C;  // 'GURL'

class CommandSteps {
public:
    virtual ~CommandSteps() = default;
    // The starts of the upload, verbose-listing and resume commands and
    // the file-type questions of the command starter (-4: not available).
    virtual int32_t start_upload_command(TransferWindow*);
    virtual int32_t start_verbose_list_command(TransferWindow*);
    virtual int32_t start_resume_command(TransferWindow*);
    // The name's type opens for editing (transfer action 3).
    virtual bool name_opens_for_editing(TransferWindow*, const std::string&);
    // An audio, video or image file by its type.
    virtual bool is_media_name(TransferWindow*, const std::string&);
    // The connection error path of a connecting window.
    virtual void do_poll_connect_error(TransferWindow*, DomainError);
    // Reconnects to retry the failed step.
    virtual void schedule_reconnect(TransferWindow*);
    // Finishes the suspended event of the window with the result.
    virtual void resume_apple_event(TransferWindow*, DomainError);
    // The class of the suspended event `id`; 0 when no event has that id.
    virtual uint32_t suspended_event_class(uint64_t id);
    // Ends a server-to-server transfer with the result.
    virtual void end_recursive_operation(TransferWindow*, DomainError);
    // The new-connection sheet for the window after the error.
    virtual void new_connection_window(TransferWindow*, DomainError);
};

inline void InstallCommandSteps(std::unique_ptr<CommandSteps> steps)
{
    InstalledService<CommandSteps>::Install(std::move(steps));
}
inline CommandSteps& GetCommandSteps() { return InstalledService<CommandSteps>::Get(); }
