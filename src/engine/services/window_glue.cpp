#include "engine/services/window_glue.h"

#include "engine/services/capability_cache.h"
#include "engine/services/item_records.h"
#include "engine/services/recent_folders.h"
#include "engine/services/server_paths.h"

#include "core/exception_logging.h"
#include "core/transcript.h"
#include "model/remote_item_spec.h"
#include "engine/commands/command_queue.h"
#include "engine/window/window_states.h"

#include <cstring>

bool TransferWindowGlue::IsDataChannelProtected(TransferWindow* tw)
{
    return ProtocolCapabilities::IsDataChannelProtected(tw);
}

bool TransferWindowGlue::IsTransferWindowBusy(TransferWindow* tw)
{
    const bool taken = tw->mAnnex && tw->mAnnex->current_queued_command.has_value();
    return HasQueuedCommands(tw) || taken || state_is_busy(tw->ludra_state);
}

void TransferWindowGlue::CacheProtocolCapabilities(TransferWindow* tw)
{
    ProtocolCapabilities::CacheProtocolCapabilities(tw);
}

bool TransferWindowGlue::ServerSupportsMacBinary(TransferWindow* tw)
{
    return ProtocolCapabilities::ServerSupportsMacBinary(tw);
}

int32_t TransferWindowGlue::GetServerType(TransferWindow* tw)
{
    return int32_t(ProtocolCapabilities::GetServerType(tw));
}

bool TransferWindowGlue::ServerAcceptsUnixPaths(TransferWindow* tw)
{
    return ProtocolCapabilities::ServerAcceptsUnixPaths(tw);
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
    return ProtocolCapabilities::ServerUsesUnixPaths(tw);
}

std::string TransferWindowGlue::JoinSubfolderPath(TransferWindow* tw, const std::string& folder,
                                                  const std::string& name)
{
    return ::JoinSubfolderPath(folder, name, uint32_t(GetServerType(tw)));
}

std::string TransferWindowGlue::VMSListedDirectoryFileName(const std::string& name)
{
    return ::VMSListedDirectoryFileName(name);
}

bool TransferWindowGlue::PathsEqualExpanded(TransferWindow* tw, const std::string& a, const std::string& b)
{
    return PathsEqualExpandedForServer(tw, a, b);
}

bool TransferWindowGlue::PathsEqual(TransferWindow* tw, const std::string& a, const std::string& b)
{
    return PathsEqualForServer(tw, a, b);
}

// Addresses handed to notifications and editors never carry the password.
std::string TransferWindowGlue::CurrentLocationURL(TransferWindow* tw)
{
    if (!tw->work_dir_valid) return {};
    char address[kLocationURLBufferSize];
    return ::CurrentLocationURL(tw, address, false) ? std::string(address) : std::string();
}

std::string TransferWindowGlue::TransferWindowItemURL(TransferWindow* tw, const CodedFFname& entry)
{
    if (!tw->work_dir_valid) return {};
    CodedURL record;
    CodedURLInitHeader(record);
    MakeItemRecordWithURL(entry, tw, record);
    return CodedURLLocation(record);
}

void TransferWindowGlue::AddRecentFolder(const std::string& host, const std::string& user, const std::string& path)
{
    ::AddRecentFolder(host, user, path);
}

void TransferWindowGlue::RemoveRecentFolder(const std::string& host, const std::string& user,
                                            const std::string& path)
{
    ::RemoveRecentFolder(host, user, path);
}

void TransferWindowGlue::ForgetRecentFolder(TransferWindow* tw, const std::string& path)
{
    RemoveRecentFolder(tw->hostname, tw->username, path);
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
    if (tw->ludra_state == WindowState::NOT_CONNECTED) return queue || !waiting;
    if (!ServesAddress(tw, spec, connection_type)) return false;
    if (queue) return true;
    return (tw->ludra_state == WindowState::IDLE || tw->ludra_state == WindowState::IDLE_DISC) && !waiting;
}

}  // namespace

TransferWindow* TransferWindowGlue::FindOrOpenTransferWindow(const RemoteItemSpec& spec, int32_t connection_type,
                                                             bool /*protection*/, TransferWindow* window,
                                                             bool new_window, bool queue)
{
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
    return NewTransferWindow();
}
