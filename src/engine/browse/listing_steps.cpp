// Reading the current folder's listing into the window, a quarter second
// of reading per poll step so that a long listing never holds the main
// thread longer, and the listing's upkeep between readings.
#include "engine/browse/file_list.h"
#include "engine/browse/navigation_steps.h"

#include "core/exception_logging.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/engine_clock.h"
#include "engine/window/idle.h"
#include "engine/browse/navigation.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/ftp_errors.h"
#include "shortcuts/recent_connections.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr uint32_t kListingStepTicks = 15;
constexpr uint32_t kCallsPerClockReading = 32;

bool IsHiddenEntry(const CodedItem& entry, bool omitDotFiles)
{
    const std::string& name = entry.GetRawName();
    if (name.empty() || name[0] != '.') return false;
    if (omitDotFiles) return true;
    return name == "." || name == "..";
}

// Keeps the order of what remains.
void DropHiddenEntries(CodedFFnameList& list)
{
    const bool omitDotFiles = OmitDotFiles.Get();
    list.RemoveIf([omitDotFiles](const CodedItem& entry) { return IsHiddenEntry(entry, omitDotFiles); });
}

bool IsActiveModeFailure(DomainError error)
{
    using namespace ftp_errors;
    return error == kActiveFailed || error == kFailedInActiveMode || error == kActiveBlockedByFirewall ||
           error == kActiveFailedNotPreferred || error == kFailedInActiveModeNotPreferred ||
           error == kActiveBlockedByFirewallNotPreferred;
}

bool IsPassiveModeFailure(DomainError error)
{
    using namespace ftp_errors;
    return error == kPassiveFailedPassivePreferred || error == kPassiveFailed || error == kPassiveFailedNotPreferred ||
           error == kPassiveFailedActivePreferred;
}

bool ControlConnectionLost(TransferWindow* tw)
{
    bool lost = false;
    return tw->protocol && !tw->protocol->ftp_connection_lost(&lost) && lost;
}

// One reconnect-and-list-again per data-connection mode and window, for a
// data connection that failed because the control connection dropped.
bool RetryListingAfterLostConnection(TransferWindow* tw, DomainError error)
{
    uint32_t* retries = nullptr;
    const char* mode = nullptr;
    if (IsActiveModeFailure(error)) {
        retries = &tw->port_retries;
        mode = "port";
    } else if (IsPassiveModeFailure(error)) {
        retries = &tw->pasv_retries;
        mode = "pasv";
    }
    if (retries == nullptr || *retries != 0 || !ControlConnectionLost(tw)) return false;
    tprintf("ftp_list: tw->%s_retries == %d, retrying file list\n", mode, int(*retries));
    *retries = 1;
    set_state(tw, WindowState::CONNECTING);
    return true;
}

void ListingComplete(TransferWindow* tw)
{
    tw->list_arrived = true;
    GetTransferWindowGlue().UpdateAsOfText(tw, 0);
    tw->file_list_valid = true;
    std::memcpy(tw->list_dir, tw->work_dir, sizeof tw->list_dir);
    // The folder joins the recent connections; a list that cannot be saved
    // is no reason to fail the listing.
    try {
        AddRecentConnection(tw);
    } catch (...) {
        LogCurrentException();
    }
    if (history_has_entries(tw)) select_folder_just_left(tw);
    go_idle(tw, true);
}

}  // namespace

void step_getting_list(TransferWindow* tw)
{
    if (!tw->protocol) {
        go_idle(tw, false);
        return;
    }
    const uint32_t deadline = EngineTickCount() + kListingStepTicks;
    CodedFFnameList arrived;
    DomainError answer;
    for (uint32_t calls = 1;; ++calls) {
        const int before = arrived.Count();
        answer = tw->protocol->ftp_list(&arrived);
        if (!answer.IsInProgress() || arrived.Count() == before) break;
        // A call reads one line, far below a tick: the clock is read every
        // few calls only.
        if (calls % kCallsPerClockReading == 0 && int32_t(EngineTickCount() - deadline) >= 0) break;
    }
    DropHiddenEntries(arrived);
    // The window shows the listing growing while it is read.
    if (arrived.Count() > 0) {
        GetTransferWindowGlue().MergeListingEntries(tw, arrived);
        GetTransferWindowGlue().UpdateItemCountText(tw);
    }
    if (!answer) {
        ListingComplete(tw);
        return;
    }
    if (answer == ftp_errors::kLongListingRefused) {
        // The engine starts the listing again from the beginning.
        invalidate_file_list(tw);
        return;
    }
    if (answer.IsInProgress()) return;
    log_step_failure("ftp_list", answer, tw->ludra_state);
    if (RetryListingAfterLostConnection(tw, answer)) return;
    command_done(tw, answer, server_message(tw).c_str(), false, false);
    // What arrived stays as the folder's listing, so the window does not
    // list it again at once.
    tw->file_list_valid = true;
    std::memcpy(tw->list_dir, tw->work_dir, sizeof tw->list_dir);
    go_idle(tw, false);
}

void install_file_list(TransferWindow* tw, const CodedFFnameList& list, int64_t date)
{
    if (!tw->file_list) tw->file_list = std::make_shared<CodedFFnameList>();
    // The new listing takes the order the window shows.
    const CodedItemSortDescriptors descriptors = tw->file_list->SortDescriptors();
    *tw->file_list = list;
    tw->file_list->SetSortDescriptors(descriptors);
    TransferWindowGlue& glue = GetTransferWindowGlue();
    glue.ReloadFileList(tw);
    glue.UpdateAsOfText(tw, date);
    glue.UpdateItemCountText(tw);
}

void insert_list_entry(TransferWindow* tw, const CodedFFname& entry)
{
    const int32_t row = find_list_row(tw, entry);
    if (row > 0) {
        GetTransferWindowGlue().ReplaceListingEntry(tw, row, entry, false);
    } else {
        GetTransferWindowGlue().InsertListingEntry(tw, entry);
    }
}

void list_new_entry_in_other_windows(TransferWindow* tw, const CodedFFname& entry)
{
    if (twinds == nullptr || !tw->file_list_valid) return;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        TransferWindow* other = &twinds[slot];
        if (other == tw || other->window_id == 0 || !IsTransferWindowOpen(other)) continue;
        if (other->ludra_state != WindowState::IDLE || !other->file_list_valid || !other->file_list ||
            other->dir_stack_top != other->dir_stack_base)
            continue;
        if (strcasecmp(other->hostname, tw->hostname) != 0 || other->port_number != tw->port_number ||
            std::strcmp(other->username, tw->username) != 0 || std::strcmp(other->list_dir, tw->list_dir) != 0)
            continue;
        CodedFFname copy = entry;
        copy.authentication = uint8_t(other->connection_type);
        copy.encrypt = other->encrypt_traffic ? 1 : 0;
        insert_list_entry(other, copy);
    }
}

int32_t find_list_row(TransferWindow* tw, const CodedFFname& entry)
{
    return tw->file_list ? tw->file_list->FindByName(entry.name, true) : -1;
}
