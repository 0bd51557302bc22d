// The partner handshake of a copy between servers: the waits by which the
// two windows hand work to each other, the choice of mode and path for each
// file, the end of the copy, and ending it early.
#include "engine/copy/server_to_server_steps.h"

#include "core/transcript.h"
#include "engine/commands/command_steps.h"
#include "engine/documents/mirror_start.h"
#include "engine/files/name_file_types.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/command_done.h"
#include "engine/window/idle.h"
#include "engine/window/poll_step.h"
#include "engine/window/step_families.h"
#include "engine/window/transfer_window.h"
#include "engine/walk/walk.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "prefs/preference_loading.h"

#include <strings.h>

using namespace WindowState;

namespace {

// A mirror between two folders of one server, one the other or inside it.
constexpr DomainError kMirrorIntoItself{kErrorDomainMacOS, -21027};
// A mirror on one server whose folders the server did not report.
constexpr DomainError kMirrorFoldersUnknown{kErrorDomainMacOS, -21028};

// Server types whose files are never taken as binary on the type alone.
bool TypeDecidesNothing(int32_t serverType) { return serverType == 0 || serverType == 2 || serverType == 13; }

void ChooseTransferMode(TransferWindow* source, TransferWindow* destination)
{
    if (source->download_mode == "Automatic" || source->download_mode.empty()) {
        // The name's type decides, unless both servers are of one kind
        // that copies every file byte for byte.
        bool binHex = false;
        source->binary_xfer = NameTransfersInBinary(source->cur_name.name, binHex);
        if (GetServerType(source) == GetServerType(destination) && !TypeDecidesNothing(GetServerType(source))) {
            source->binary_xfer = true;
        }
    } else {
        source->binary_xfer = source->download_mode == "Binary";
    }
    source->macbin_xfer = false;
    destination->binary_xfer = source->binary_xfer;
    destination->macbin_xfer = source->macbin_xfer;
}

// Both windows show the same folder of the same server: the copy must not
// replace its original.
bool SameFolderOfSameServer(TransferWindow* source, TransferWindow* destination)
{
    return strcasecmp(source->hostname, destination->hostname) == 0 && source->port_number == destination->port_number &&
           strcmp(source->username, destination->username) == 0 &&
           source->connection_type == destination->connection_type &&
           strcmp(source->work_dir, destination->work_dir) == 0;
}

void StepFileStart(TransferWindow* source)
{
    TransferWindow* destination = source->partner;
    if (destination == nullptr) {
        go_idle(source, false);
        return;
    }
    ChooseTransferMode(source, destination);
    destination->cur_name = source->cur_name;
    const int format = source->macbin_xfer ? 3 : source->binary_xfer ? 4 : 1;
    const int64_t size = source->cur_name.size >= 0 ? source->cur_name.size : -1;
    for (TransferWindow* window : {source, destination}) {
        TransferStatusUI::StartFileXfer(window->status, source->cur_name.name, 0, window == destination);
        TransferStatusUI::SetFormat(window->status, format);
        if (size >= 0) TransferStatusUI::SetApproxSize(window->status, size);
    }
    if (!source->mirror_xfer && SameFolderOfSameServer(source, destination)) destination->store_unique = true;
    if (direct_path_possible(source, destination)) {
        set_state(destination, XFER_PUT_SETMODE);
        set_state(source, XFER_GET_SETMODE);
    } else {
        start_relay(source, destination);
    }
}

// The side of a mirror as its window stands: the server, and the folder
// the server reported after the window changed into it (empty when the
// server did not say).
RemoteItemSpec ResolvedSide(const TransferWindow* tw)
{
    const std::string folder = tw->work_dir_valid ? std::string(tw->work_dir) : std::string();
    const IProtocol& protocol = tw->connection_type == 3 ? IProtocol::SFTP : IProtocol::FTP;
    return RemoteItemSpec(protocol, tw->hostname, tw->port_number, tw->username, std::nullopt, folder, nullptr);
}

// The first exchange of a mirror between servers, at its top folder: both
// windows are in their folders, the destination has listed its own, and
// nothing is written yet. On one server the folders, as the server
// reported them, must lie apart (a side named by its absolute path and the
// other relative to the login folder may be one folder); when they do not,
// or cannot be told apart, the mirror ends on both windows. False when the
// source does not go on now (ended, or waiting for a host name's addresses).
bool MirrorSidesStayApart(TransferWindow* source, TransferWindow* destination)
{
    if (!source->mirror_xfer || source->partner_next_state != XFER_GET_GET_LIST ||
        source->dir_stack_top != source->dir_stack_base)
        return true;
    const uint32_t id = source->window_id;
    const ResolvedMirrorSides sides =
        MirrorSidesAreApartAsResolved(ResolvedSide(source), ResolvedSide(destination), [id] {
            if (TransferWindow* waiting = TransferWindowFromID(id)) poll_soon(waiting);
        });
    switch (sides) {
    case ResolvedMirrorSides::apart: return true;
    case ResolvedMirrorSides::waiting: clear_poll_again(source); return false;
    case ResolvedMirrorSides::notApart:
    case ResolvedMirrorSides::unknown: break;
    }
    const DomainError refusal = sides == ResolvedMirrorSides::notApart ? kMirrorIntoItself : kMirrorFoldersUnknown;
    tprintf("Mirror refused: %s and %s on %s\n", source->work_dir, destination->work_dir, source->hostname);
    command_done(source, refusal, nullptr, false, true);
    // Neither window has anything under way to abort: both just end.
    source->partner = nullptr;
    destination->partner = nullptr;
    end_recursive_operation(destination, false, refusal);
    end_recursive_operation(source, false, refusal);
    return false;
}

void StepSyncWait(TransferWindow* source)
{
    TransferWindow* destination = source->partner;
    if (destination == nullptr) {
        go_idle(source, false);
    } else if (destination->ludra_state == XFER_PUT_WAITING) {
        if (!MirrorSidesStayApart(source, destination)) return;
        // The wait is not recorded as the previous state.
        const int16_t before = source->last_state;
        set_state(source, source->partner_next_state);
        source->last_state = before;
    } else {
        clear_poll_again(source);
    }
}

void StepPutWaiting(TransferWindow* destination)
{
    clear_poll_again(destination);
    if (destination->partner == nullptr) {
        go_idle(destination, false);
        return;
    }
    poll_soon(destination->partner);
}

void StepGetDone(TransferWindow* source)
{
    TransferWindow* destination = source->partner;
    source->partner = nullptr;
    if (destination != nullptr) {
        destination->partner = nullptr;
        go_idle(destination, true);
    }
    // Names that could not be walked end the source's command as a failure.
    walk_finish(source);
}

}  // namespace

void partner_handoff(TransferWindow* source, int16_t next_state)
{
    source->partner_next_state = next_state;
    set_state(source, XFER_GET_SYNC_WAIT);
}

bool direct_path_possible(TransferWindow* source, TransferWindow* destination)
{
    if (!fancy_transfers_enabled() || !source->protocol || !destination->protocol) return false;
    if (!source->protocol->ServerToServerAllowed() || !destination->protocol->ServerToServerAllowed()) return false;
    const bool sameHost = strcasecmp(source->hostname, destination->hostname) == 0;
    const bool anyProtected = (source->connection_type != 0 && source->encrypt_traffic) ||
                              (destination->connection_type != 0 && destination->encrypt_traffic);
    return sameHost || !anyProtected;
}

void start_relay(TransferWindow* source, TransferWindow* destination)
{
    set_state(destination, XFER_PUT_SETTING_UP);
    partner_handoff(source, XFER_GET_RETRIEVING);
}

bool run_server_to_server_step(TransferWindow* tw)
{
    switch (tw->ludra_state) {
    case XFER_GET_FILE_START: StepFileStart(tw); return true;
    case XFER_GET_SYNC_WAIT: StepSyncWait(tw); return true;
    case XFER_PUT_WAITING: StepPutWaiting(tw); return true;
    case XFER_GET_DONE: StepGetDone(tw); return true;
    case XFER_PUT_BACKTRACK:
        // The source came back up: the destination leaves its folder too.
        pop_dir_stack(tw);
        set_state(tw, XFER_PUT_LEAVING_DIR);
        return true;
    default: return run_direct_transfer_step(tw) || run_relay_transfer_step(tw);
    }
}

void end_recursive_operation(TransferWindow* tw, bool abort, DomainError err)
{
    TransferStatusUI::EndFileXfer(tw->status, err);
    TransferStatusUI::EndTransfer(tw->status, err);
    reset_dir_stack(tw);
    TransferWindow* partner = tw->partner;
    tw->partner = nullptr;
    if (partner != nullptr) {
        partner->partner = nullptr;
        end_recursive_operation(partner, true, err);
    }
    if (abort) {
        set_state(tw, ABORTING);
    } else {
        go_idle(tw, false);
    }
}

// Stop ends the copy with the user's cancel: both windows abort what their
// engines still have open.
void end_recursive_operation(TransferWindow* tw, DomainError err) { end_recursive_operation(tw, true, err); }
