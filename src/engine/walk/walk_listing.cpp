// Listing a folder of the walk: the entries arrive into the top entry of
// the folder stack, filtered for the family and checked as names, then
// sorted by name so that every folder is visited in name order.
#include "engine/walk/walk.h"

#include "core/transcript.h"
#include "engine/services/capability_cache.h"
#include "engine/window/command_done.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "protocol/gftp.h"

#include <strings.h>

using namespace WindowState;
using namespace walk_code;

namespace {

// Links stay in the listings of the deletes (they are deleted as files)
// and, when asked, of downloads.
bool KeepsLinks(const WalkStates& family)
{
    switch (family.family) {
    case WalkFamily::Delete:
    case WalkFamily::UploadStrays:
    case WalkFamily::ServerStrays:
        return true;
    case WalkFamily::Download:
        return DownloadLinksInFolders.Get();
    default:
        return false;
    }
}

int16_t StateAfterListing(TransferWindow* tw, const WalkStates& family)
{
    if (tw->mirror_xfer && tw->delete_strays) {
        if (family.family == WalkFamily::Download) return RGET_DELETE_STRAYS;
        if (family.family == WalkFamily::ServerSource) return XFER_GET_DELETE_STRAYS;
    }
    return family.start;
}

// A copy between servers waits for its listings without a stall check:
// its partner is at rest meanwhile and the engine wakes the window.
bool ChecksForStalls(const WalkStates& family)
{
    return family.family != WalkFamily::ServerSource && family.family != WalkFamily::ServerStrays &&
           family.family != WalkFamily::ServerCompare;
}

// 0 while stall detection is off.
uint32_t StallLimitTicks(const TransferWindow* tw)
{
    return StallTimeoutTicks(tw);
}

void EmptyTopListing(TransferWindow* tw)
{
    if (tw->namelist) tw->namelist->RemoveAll();
    tw->walk_unlisted_names.clear();
}

}  // namespace

bool walk_name_order(const char* a, const char* b)
{
    const int folded = strcasecmp(a, b);
    if (folded != 0) return folded < 0;
    return std::strcmp(a, b) < 0;
}

std::optional<CodedFFname> walk_listed_file(TransferWindow* tw, const char* name)
{
    if (!tw->namelist) return std::nullopt;
    CodedFFname probe;
    if (!probe.SetName(name)) return std::nullopt;  // no entry holds a longer name
    int low = 1, high = tw->namelist->Count();
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        CodedFFname entry;
        tw->namelist->Get(middle, entry);
        if (walk_name_order(entry.name, probe.name)) {
            low = middle + 1;
        } else if (walk_name_order(probe.name, entry.name)) {
            high = middle - 1;
        } else {
            if (entry.code != DOC_FF_CODE) return std::nullopt;
            return entry;
        }
    }
    return std::nullopt;
}

void step_walk_get_list(TransferWindow* tw, const WalkStates& family)
{
    if (!tw->namelist) return;
    if (tw->namelist->Count() == 0) tw->walk_unlisted_names.clear();
    const bool keepLinks = KeepsLinks(family);
    const uint32_t deadline = EngineTickCount() + kWalkStepBudgetTicks;
    DomainError error;
    for (;;) {
        CodedFFnameList scratch;
        error = tw->protocol->ftp_list(&scratch);
        for (int index = scratch.Count(); index >= 1; --index) {
            CodedFFname entry;
            scratch.Get(index, entry);
            tw->list_start_tick = EngineTickCount();
            if (!walk_accepts_listed_name(tw, entry)) {
                // Still a name the server has: no local item is a stray for it.
                tw->walk_unlisted_names.push_back(entry.name);
                continue;
            }
            if (entry.code == ALIAS_FF_CODE && !keepLinks) {
                tw->walk_unlisted_names.push_back(entry.name);
                continue;
            }
            tw->namelist->Append(entry);
        }
        // Only a step that brought entries is taken again at once: an
        // engine that waits wakes the window itself.
        if (!error.IsInProgress() || scratch.Count() == 0) break;
        if (int32_t(EngineTickCount() - deadline) >= 0) break;
    }
    if (!error) {
        tw->retrying = false;
        tw->retry_work_dir_valid = false;
        tw->list_arrived = true;
        tw->namelist->SortBy([](const CodedItem& a, const CodedItem& b) {
            return walk_name_order(a.GetRawName().c_str(), b.GetRawName().c_str());
        });
        walk_go(tw, family, StateAfterListing(tw, family));
        return;
    }
    if (error.GetCode() == kListingRestarts) {
        EmptyTopListing(tw);
        return;
    }
    if (error.IsInProgress()) {
        if (!ChecksForStalls(family)) return;
        const uint32_t since = EngineTickCount() - tw->list_start_tick;
        const uint32_t limit = StallLimitTicks(tw);
        if (limit == 0) return;  // the protocol engine wakes the window
        if (since < limit) {
            poll_later(tw, tw->list_start_tick + limit);
            return;
        }
        error = DomainError::FromOSStatus(-30036);  // the listing stalled
        if (walk_retry(tw, error, tw->ludra_state, tw->list_arrived)) {
            ++tw->stall_count;
            tprintf("Stall getting file list, will retry (attempt #%d)\n", int(tw->retry_count));
            EmptyTopListing(tw);
            return;
        }
        walk_fail(tw, family, nullptr, error, GETTING_WD);
        return;
    }
    const int32_t code = error.GetCode();
    if ((code == kPermission || code == kSftpPermission) && family.family == WalkFamily::Download &&
        IgnoreDownloadPermissionErrors.Get()) {
        tprintf("Permission error, skipping download of contents of folder: %s\n", tw->cur_name.name);
        // The folder was pushed when entered: leave it as its end would.
        EmptyTopListing(tw);
        walk_enter(tw, RGET_START);
        return;
    }
    log_step_failure("ftp_list", error, tw->ludra_state);
    if (walk_retry(tw, error, tw->ludra_state, tw->list_arrived)) {
        tprintf("Error getting file list, will retry (attempt #%d)\n", int(tw->retry_count));
        EmptyTopListing(tw);
        return;
    }
    walk_fail(tw, family, nullptr, error, GETTING_WD);
}
