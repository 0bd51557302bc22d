/*
 * Supplies the window glue's defaults that need real work, using the window's record alone.
 * Questions about the server go to the live protocol engine when there is one and otherwise to a
 * fallback; queue operations go to the command queue, and listing changes to file_list. The choice
 * of a window for a command builds on the open, queue and state checks. The methods are virtual,
 * so an installed glue can replace them one by one.
 */
#include "engine/services/window_glue.h"

#include "core/exception_logging.h"
#include "core/transcript.h"
#include "model/remote_item_spec.h"
#include "engine/commands/command_queue.h"
#include "engine/window/window_states.h"

#include <cstring>

bool TransferWindowGlue::IsDataChannelProtected(TransferWindow* tw)
{
    // The fallback is whatever CacheProtocolCapabilities last stored, so that must run while the
    // protocol engine still exists.
    return tw->protocol ? tw->protocol->ftp_data_protected() : tw->cached_data_protected;
}

bool TransferWindowGlue::IsTransferWindowBusy(TransferWindow* tw)
{
    // A command already taken off the queue still counts as busy, even while the queue is empty
    // and the state is idle.
    const bool taken = tw->mAnnex && tw->mAnnex->current_queued_command.has_value();
    return HasQueuedCommands(tw) || taken || state_is_busy(tw->ludra_state);
}

void TransferWindowGlue::CacheProtocolCapabilities(TransferWindow* tw)
{
    if (tw->protocol) tw->cached_data_protected = tw->protocol->ftp_data_protected();
}

void TransferWindowGlue::HandleWindowException(TransferWindow*)
{
    LogCurrentException();
}

void TransferWindowGlue::RunNextQueuedCommand(TransferWindow* tw) { run_next_queued_command(tw); }
void TransferWindowGlue::ClearQueuedCommands(TransferWindow* tw) { clear_queued_commands(tw); }
bool TransferWindowGlue::HasQueuedCommands(TransferWindow* tw) { return has_queued_commands(tw); }

void TransferWindowGlue::ReportCommandError(TransferWindow*, int32_t status, const std::string& text)
{
    tprintf("command error %d: %s\n", int(status), text.c_str());
}

void TransferWindowGlue::MergeListingEntries(TransferWindow* tw, const CodedFFnameList& list)
{
    // A window without a listing drops the change silently, here and in the three methods below.
    if (tw->file_list) tw->file_list->Merge(list);
}

void TransferWindowGlue::InsertListingEntry(TransferWindow* tw, const CodedFFname& entry)
{
    if (tw->file_list) tw->file_list->InsertSorted(entry);
}

void TransferWindowGlue::ReplaceListingEntry(TransferWindow* tw, int index, const CodedFFname& entry, bool)
{
    if (tw->file_list) tw->file_list->ReplaceAndReposition(index, entry);
}

void TransferWindowGlue::RemoveListingEntry(TransferWindow* tw, int index)
{
    if (tw->file_list) tw->file_list->Remove(index);
}

bool TransferWindowGlue::ServerUsesUnixPaths(TransferWindow* tw)
{
    return tw->protocol ? tw->protocol->ftp_unix_paths() : ServerTypeHasUnixPaths(GetServerType(tw));
}

std::string TransferWindowGlue::JoinSubfolderPath(TransferWindow*, const std::string& folder, const std::string& name)
{
    // An empty folder leaves the name relative instead of turning "x" into "/x". The test below
    // keeps "/" and "x" from becoming "//x".
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool TransferWindowGlue::PathsEqualExpanded(TransferWindow* tw, const std::string& a, const std::string& b)
{
    // Addresses carry paths relative to the home folder: "" is the home
    // folder itself and "x" the item inside it.
    const bool unix = ServerUsesUnixPaths(tw) && tw->home_dir[0] == '/';
    auto expanded = [&](std::string path) {
        // With home_dir "/home/u", "" becomes "/home/u/" and then "/home/u" once the loop below
        // strips the slash; "x/" becomes "/home/u/x". The loop stops at one character, so the root
        // stays "/". Without Unix paths or an absolute home, only trailing slashes are removed.
        if (unix && (path.empty() || path[0] != '/')) path = JoinSubfolderPath(tw, tw->home_dir, path);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    };
    return expanded(a) == expanded(b);
}

namespace {

// The window serves the address: same host, port and user, and a
// connection type of the same protocol and protection.
bool ServesAddress(TransferWindow* tw, const RemoteItemSpec& spec, int32_t connection_type)
{
    return spec.GetHost() == tw->hostname && spec.GetPort() == tw->port_number && spec.GetUser() == tw->username &&
           tw->connection_type == connection_type;
}

bool CanTakeCommandNow(TransferWindow* tw, const RemoteItemSpec& spec, int32_t connection_type, bool queue)
{
    if (!IsTransferWindowOpen(tw)) return false;
    const bool waiting = tw->cur_cmd != 0 || GetTransferWindowGlue().HasQueuedCommands(tw);
    // A window that is not connected is not tied to a server, so its address is not compared.
    // Without queueing it must have nothing running or waiting.
    if (tw->ludra_state == WindowState::NOT_CONNECTED) return queue || !waiting;
    if (!ServesAddress(tw, spec, connection_type)) return false;
    // Queueing suits a busy window too, but only after the address has matched.
    if (queue) return true;
    return (tw->ludra_state == WindowState::IDLE || tw->ludra_state == WindowState::IDLE_DISC) && !waiting;
}

}  // namespace

TransferWindow* TransferWindowGlue::FindOrOpenTransferWindow(const RemoteItemSpec& spec, int32_t connection_type,
                                                             bool /*protection*/, TransferWindow* window,
                                                             bool new_window, bool queue)
{
    // The caller's window is preferred, then the first suitable slot in order; new_window skips
    // both searches.
    if (!new_window) {
        if (window != nullptr && CanTakeCommandNow(window, spec, connection_type, queue)) return window;
        if (twinds != nullptr) {
            for (int slot = 0; slot < kTransferWindowCount; ++slot) {
                TransferWindow* other = &twinds[slot];
                if (other != window && other->mAnnex &&
                    CanTakeCommandNow(other, spec, connection_type, queue)) {
                    return other;
                }
            }
        }
    }
    // This can be null, as the default NewTransferWindow is, so the caller must test the result.
    return NewTransferWindow();
}
