// The direct path of a copy between servers: both servers take the file's
// mode, the source server opens a passive port, the destination server is
// told that address, then the source retrieves while the destination stores.
#include "engine/copy/server_to_server_steps.h"

#include "core/dates1904.h"
#include "core/error.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/browse/file_list.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preference_loading.h"
#include "system/date_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <strings.h>

using namespace WindowState;

namespace {

// Runs the states of a direct copy, one step per call, for two windows linked by `partner`. The
// source moves through SETMODE, PASV, START_XFER and TRANSMITTING, and the destination through
// SETMODE, PORT and STORING, resting in XFER_PUT_WAITING between steps. An engine call that is
// still in progress leaves the state as it is, so the same step runs again on a later call. The
// passive address travels from the source's fields to the destination's. A refusal of the passive
// port or of the address switches server-to-server transfer off for that engine, and
// StepStartTransfer then decides between the direct path and the relay.
constexpr DomainError kRefused{kErrorDomainMacOS, -30000};

bool InProgress(DomainError result) { return result == kDomainErrorInProgress; }

// Ends the copy on a failed step: the error with the server's message on
// both windows, the step's transcript line, and the pair ended.
void FailStep(TransferWindow* tw, DomainError reported, DomainError engineError, const char* operation, bool abort)
{
    // The message and the state are taken before command_done and end_recursive_operation run, so
    // the report and the transcript describe the step that failed even if those calls change the
    // window.
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    const int state = tw->ludra_state;
    command_done(tw, reported, message.c_str(), false, true);
    log_step_failure(operation, engineError, state);
    end_recursive_operation(tw, abort, reported);
}

// Only the text is lowered, so `words` must already be in lower case: "Connection Refused" matches
// "refused".
bool Mentions(std::string text, const char* words)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text.find(words) != std::string::npos;
}

// Both sides use this step but leave it differently: the source goes on to open its port, while
// the destination waits to be given an address.
void StepSetMode(TransferWindow* tw, bool source)
{
    const DomainError result = tw->protocol->ftp_set_mode(tw->binary_xfer, tw->macbin_xfer);
    if (InProgress(result)) return;
    if (result != kDomainErrorNone) {
        FailStep(tw, result, result, "ftp_set_mode", false);
        return;
    }
    if (source) {
        partner_handoff(tw, XFER_GET_PASV);
    } else {
        set_state(tw, XFER_PUT_WAITING);
    }
}

// A refusal is not a failure here. The destination then stays where it is, without an address, and
// the source still goes on to XFER_GET_START_XFER, where the path is chosen.
void StepPassive(TransferWindow* source)
{
    const DomainError result = source->protocol->ftp_pasv(&source->pasv_address, &source->pasv_port);
    if (InProgress(result)) return;
    TransferWindow* destination = source->partner;
    if (result == kDomainErrorNone && destination != nullptr) {
        // The address has to be in place before the state changes, because StepPort reads it from
        // the destination's own fields.
        destination->pasv_address = source->pasv_address;
        destination->pasv_port = source->pasv_port;
        set_state(destination, XFER_PUT_PORT);
    } else if (result == kRefused) {
        // This server will not open a port for another: relay from now on.
        source->protocol->SetServerToServerAllowed(false);
    } else if (result != kDomainErrorNone) {
        FailStep(source, result, result, "ftp_pasv", false);
        return;
    }
    partner_handoff(source, XFER_GET_START_XFER);
}

// The destination returns to XFER_PUT_WAITING after a refusal too, since the source makes the
// choice of path in StepStartTransfer.
void StepPort(TransferWindow* destination)
{
    const DomainError result = destination->protocol->ftp_set_port(destination->pasv_address, destination->pasv_port);
    if (InProgress(result)) return;
    if (result == kRefused) {
        destination->protocol->SetServerToServerAllowed(false);
    } else if (result != kDomainErrorNone) {
        FailStep(destination, result, result, "ftp_set_port", false);
        return;
    }
    set_state(destination, XFER_PUT_WAITING);
}

void StepStartTransfer(TransferWindow* source)
{
    TransferWindow* destination = source->partner;
    if (destination == nullptr) return;
    // Asked for each file, after both servers have had the chance to refuse, so a refusal in
    // either earlier step can still turn this file to the relay.
    if (!direct_path_possible(source, destination)) {
        start_relay(source, destination);
        return;
    }
    set_state(destination, XFER_PUT_STORING);
    set_state(source, XFER_GET_TRANSMITTING);
}

void StepTransmitting(TransferWindow* source)
{
    char reply[4096] = {};
    // Repeated with the same arguments on each pass until the engine no longer reports progress.
    const DomainError result =
        source->protocol->ftp_xfer(true, source->cur_name.name, false, reply, sizeof reply);
    if (InProgress(result)) return;
    if (result != kDomainErrorNone) {
        // The user is told that the server-to-server copy failed, while the transcript gets the
        // engine's own error. The operation is ended with abort set, unlike a failure in the setup
        // steps.
        disable_fancy_transfers();
        FailStep(source, kDomainErrorServerToServerFailed, result, "ftp_xfer", true);
        return;
    }
    // A negative size means it is not known, and must not be added to the count.
    if (source->cur_name.size >= 0) TransferStatusUI::IncrementTxferCount(source->status, source->cur_name.size);
    TransferStatusUI::EndFileXfer(source->status, kDomainErrorNone);
    partner_handoff(source, XFER_GET_START);
}

void StepStoring(TransferWindow* destination)
{
    char name[4096] = {};
    // With store_unique the server may pick another name, which comes back in `name`. It is taken
    // over even while the transfer is still running, so the entry is already right when the file
    // is listed.
    const DomainError result = destination->protocol->ftp_xfer(false, destination->cur_name.name,
                                                               destination->store_unique, name, sizeof name);
    // A name the entry cannot hold whole leaves it with the name sent.
    if (CodedFFname named = destination->cur_name; destination->store_unique && name[0] != '\0' && named.SetName(name))
        destination->cur_name = named;
    if (InProgress(result)) return;
    TransferWindow* source = destination->partner;
    // Falling back is possible only while the source is still transmitting. Any other refusal, or
    // one whose message does not point to the data connection, goes on to the failure below.
    if (result == kRefused && source != nullptr && source->ludra_state == XFER_GET_TRANSMITTING) {
        const std::string message = destination->protocol->ftp_server_message();
        if (Mentions(message, "refused") || Mentions(message, "data connection")) {
            // The servers cannot reach each other: relay this file and every
            // later one, reusing the passive port the source opened.
            disable_fancy_transfers();
            source->protocol->SetServerToServerAllowed(false);
            source->protocol->SetDataAddress(source->pasv_address, source->pasv_port);
            set_state(destination, XFER_PUT_SETTING_UP);
            // The state to resume in is stored before the source enters its wait.
            source->partner_next_state = XFER_GET_RETRIEVING;
            set_state(source, XFER_GET_SYNC_WAIT);
            // Written after set_state, so that last_state ends as XFER_GET_TRANSMITTING whatever
            // set_state does to it.
            source->last_state = XFER_GET_TRANSMITTING;
            return;
        }
    }
    if (result != kDomainErrorNone) {
        disable_fancy_transfers();
        FailStep(destination, kDomainErrorServerToServerFailed, result, "ftp_xfer", true);
        return;
    }
    if (destination->cur_name.size >= 0) TransferStatusUI::IncrementTxferCount(destination->status, destination->cur_name.size);
    destination_file_done(destination, destination->cur_name.size, CurrentMacSeconds());
}

}  // namespace

// Closes one stored file: ends its progress entry, completes cur_name, lists it where it is
// visible, and frees the destination for the next file. A negative size keeps the one the entry
// already has.
void destination_file_done(TransferWindow* destination, int64_t size, int64_t date)
{
    tprintf("Transfer complete at %s\n", currentTimeISO8601C());
    TransferStatusUI::EndFileXfer(destination->status, kDomainErrorNone);
    CodedFFname& entry = destination->cur_name;
    if (size >= 0) entry.size = size;
    entry.ldate = date;
    // Only an item at the top of the folder stack belongs in the listing; one stored deeper down
    // is not inserted.
    if (destination->dir_stack_top == destination->dir_stack_base) {
        // The new item shows in the window, and in the source's window too
        // when that shows the same folder of the same server.
        entry.kindindex = 0;
        entry.authentication = uint8_t(destination->connection_type);
        entry.encrypt = destination->encrypt_traffic ? 1 : 0;
        insert_list_entry(destination, entry);
        TransferWindow* partner = destination->partner;
        if (partner != nullptr && strcasecmp(partner->hostname, destination->hostname) == 0 &&
            partner->dir_stack_top == partner->dir_stack_base && partner->file_list_valid &&
            destination->file_list_valid && std::strcmp(partner->list_dir, destination->list_dir) == 0) {
            // The partner gets its own copy, because the connection type and encryption flag must
            // be those of its connection, not the destination's.
            CodedFFname copy = entry;
            copy.authentication = uint8_t(partner->connection_type);
            copy.encrypt = partner->encrypt_traffic ? 1 : 0;
            insert_list_entry(partner, copy);
        }
    }
    // Set last, once cur_name is no longer needed for this file.
    set_state(destination, XFER_PUT_WAITING);
}

// True means that the state belongs to this family, even if its step is still in progress or has
// failed; false lets the caller try elsewhere.
bool run_direct_transfer_step(TransferWindow* tw)
{
    switch (tw->ludra_state) {
    case XFER_GET_SETMODE: StepSetMode(tw, true); return true;
    case XFER_PUT_SETMODE: StepSetMode(tw, false); return true;
    case XFER_GET_PASV: StepPassive(tw); return true;
    case XFER_PUT_PORT: StepPort(tw); return true;
    case XFER_GET_START_XFER: StepStartTransfer(tw); return true;
    case XFER_GET_TRANSMITTING: StepTransmitting(tw); return true;
    case XFER_PUT_STORING: StepStoring(tw); return true;
    default: return false;
    }
}
