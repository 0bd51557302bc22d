// The source's walk over the items it was given: each file goes to the
// per-file step, an address entry is run where it lives, and the end of the
// list ends the copy on both windows. Folders and mirrors are not walked
// yet: either ends the copy with an error before anything of it is sent.
#include "engine/server_to_server_steps.h"

#include "core/localized_string.h"
#include "core/text_encoding.h"
#include "engine/command_done.h"
#include "engine/idle.h"
#include "engine/transfer_window.h"
#include "engine/walk.h"
#include "engine/window_states.h"
#include "model/address_checks.h"

#include <boost/format.hpp>

#include <string>

using namespace WindowState;

namespace {

constexpr int32_t kUnimplemented = -4;  // unimpErr

// Ends the copy before anything of it is sent: what it asks is not built.
void EndUnavailable(TransferWindow* source, const std::string& text)
{
    command_done(source, DomainError::FromOSStatus(kUnimplemented), text.c_str(), false, true);
    end_recursive_operation(source, false, DomainError::FromOSStatus(kUnimplemented));
}

// One entry; true when the state loops to take the next.
bool TakeEntry(TransferWindow* source)
{
    TransferWindow* destination = source->partner;
    if (!source->namelist || !source->namelist->Get(1, source->cur_name)) {
        partner_handoff(source, XFER_GET_DONE);
        return false;
    }
    const std::string name = source->cur_name.name;
    if ((name == "." || name == "..") && walk_unix_paths(source)) {
        source->namelist->Remove(1);
        return true;
    }
    if (source->dir_stack_top == 0 && looksLikeURL(source->cur_name.name, Utilities::encodingUTF8)) {
        const int32_t status = run_url_entry(18, source);
        if (status != 0) {
            command_done(source, DomainError::FromOSStatus(status), "", false, true);
            end_recursive_operation(source, false, DomainError::FromOSStatus(status));
        }
        return false;
    }
    source->namelist->Remove(1);
    if (name.empty()) return true;  // the folder the window shows: nothing to copy
    if (walk_entry_is_file(source->cur_name, WalkFamily::Download)) {
        destination->cur_name = source->cur_name;
        partner_handoff(source, XFER_GET_FILE_START);
        return false;
    }
    boost::format message(LocalizedString("Folders cannot be copied between servers yet: \"%1%\" was not copied",
                                          "Server-to-server transfer: a folder in the selection; %1% = folder name"));
    message.exceptions(boost::io::no_error_bits);
    EndUnavailable(source, (message % name).str());
    return false;
}

void StepGetStart(TransferWindow* source)
{
    if (source->partner == nullptr) {
        go_idle(source, false);
        return;
    }
    if (source->mirror_xfer) {
        EndUnavailable(source, LocalizedString("Mirroring between two servers is not available yet",
                                               "Server-to-server mirror: not available"));
        return;
    }
    while (TakeEntry(source)) {
    }
}

}  // namespace

bool run_server_to_server_walk_step(TransferWindow* tw)
{
    if (tw->ludra_state != XFER_GET_START) return false;
    StepGetStart(tw);
    return true;
}
