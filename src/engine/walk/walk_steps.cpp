/*
 * Runs one step of a recursive walk for the window's current state and holds the helpers those
 * steps share. A table gives each walk family its state numbers, so one set of step functions can
 * serve downloads, deletions, info and server-to-server mirrors. run_walk_step first offers the
 * state to the handlers outside the table, then looks it up and passes the matching row to the
 * step. Items skipped for their name or path length are gathered on the window while the walk goes
 * on, and walk_finish turns them into one error at the end.
 */
#include "engine/window/step_families.h"
#include "engine/walk/walk.h"

#include "core/localized_string.h"
#include "core/transcript.h"
#include "engine/files/file_transfer_common.h"
#include "engine/window/command_done.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/idle.h"
#include "engine/connect/retry.h"
#include "engine/copy/server_to_server_steps.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "protocol/gftp.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cerrno>

using namespace WindowState;

namespace {

// A zero in a state column marks a step the family does not have. The Download row must stay
// first, because walk_family falls back to it.
const WalkStates kFamilies[] = {
    {WalkFamily::Download, RGET_START, RGET_TRY_CWD, RGET_GETTING_WD, RGET_GET_LIST, RGET_BACKTRACK, 0, 4},
    {WalkFamily::Delete, RDEL_START, RDEL_TRY_CWD, RDEL_GETTING_WD, RDEL_GET_LIST, RDEL_BACKTRACK, RDEL_DELETING, 10},
    {WalkFamily::Info, RINFO_START, RINFO_TRY_CWD, RINFO_GETTING_WD, RINFO_GET_LIST, RINFO_BACKTRACK, 0, 17},
    {WalkFamily::UploadStrays, RPUT_RDEL_START, RPUT_RDEL_TRY_CWD, RPUT_RDEL_GETTING_WD, RPUT_RDEL_GET_LIST,
     RPUT_RDEL_BACKTRACK, RPUT_RDEL_DELETING, 0},
    // The recursive upload lists the server folder it compares with.
    {WalkFamily::UploadCompare, RPUT_START, 0, RPUT_GETTING_WD, RPUT_GET_LIST, 0, 0, 0},
    {WalkFamily::ServerSource, XFER_GET_START, XFER_GET_TRY_CWD, XFER_GET_GETTING_WD, XFER_GET_GET_LIST,
     XFER_GET_BACKTRACK, 0, 18},
    {WalkFamily::ServerStrays, XFER_PUT_RDEL_START, XFER_PUT_RDEL_TRY_CWD, XFER_PUT_RDEL_GETTING_WD,
     XFER_PUT_RDEL_GET_LIST, XFER_PUT_RDEL_BACKTRACK, XFER_PUT_RDEL_DELETING, 0},
    // The destination of a server-to-server mirror lists the folder it
    // compares with, then waits for its partner.
    {WalkFamily::ServerCompare, XFER_PUT_WAITING, 0, 0, XFER_PUT_GET_LIST, 0, 0, 0},
};

}  // namespace

const WalkStates& walk_family(WalkFamily family)
{
    for (const WalkStates& states : kFamilies) {
        if (states.family == family) return states;
    }
    // A family without a row gets the Download states, so a new family needs its own row above.
    return kFamilies[0];
}

// Finds the row that owns a state and writes the matching step to *step. When no row matches it
// returns null and leaves *step as it was.
const WalkStates* walk_family_of(int16_t state, WalkStep* step)
{
    for (const WalkStates& states : kFamilies) {
        if (states.family == WalkFamily::UploadCompare || states.family == WalkFamily::ServerCompare) {
            // The two compare families share only their listing step with the other walks. Their
            // other numbers, such as RPUT_START, are passed over here and have to be handled
            // before the table is asked.
            if (state != states.get_list) continue;
            *step = WalkStep::GetList;
            return &states;
        }
        // For RDEL_BACKTRACK nothing in the Download row matches, then the fifth pair of the
        // Delete row does, so the caller gets WalkStep::Backtrack and the Delete row.
        const std::pair<int16_t, WalkStep> steps[] = {
            {states.start, WalkStep::Start},         {states.try_cwd, WalkStep::TryCwd},
            {states.getting_wd, WalkStep::GettingWd}, {states.get_list, WalkStep::GetList},
            {states.backtrack, WalkStep::Backtrack},  {states.deleting, WalkStep::Deleting},
        };
        for (const auto& [number, which] : steps) {
            // Without the test for zero, a state of 0 would match the Download row, which has no
            // deleting state.
            if (number != 0 && number == state) {
                *step = which;
                return &states;
            }
        }
    }
    return nullptr;
}

// Returns true when the state belonged to a walk and its step ran, and false when the state is
// left to the caller.
bool run_walk_step(TransferWindow* tw)
{
    switch (tw->ludra_state) {
    case RGET_CHECKING_DATE:
        step_rget_checking_date(tw);
        return true;
    case RGET_DELETE_STRAYS:
        step_rget_delete_strays(tw);
        return true;
    default:
        break;
    }
    // The first handler that takes the state ends the call. Going on would read tw->ludra_state
    // again after a step may have changed it, and run a second step in the same call.
    if (run_recursive_upload_step(tw) || run_server_to_server_mirror_step(tw)) return true;
    WalkStep step = WalkStep::Start;
    const WalkStates* family = walk_family_of(tw->ludra_state, &step);
    if (family == nullptr) return false;
    switch (step) {
    case WalkStep::Start:
        step_walk_start(tw, *family);
        break;
    case WalkStep::TryCwd:
        step_walk_try_cwd(tw, *family);
        break;
    case WalkStep::GettingWd:
        step_walk_getting_wd(tw, *family);
        break;
    case WalkStep::GetList:
        step_walk_get_list(tw, *family);
        break;
    case WalkStep::Backtrack:
        step_walk_backtrack(tw, *family);
        break;
    case WalkStep::Deleting:
        step_walk_deleting(tw, *family);
        break;
    }
    return true;
}

// Calls set_state only on a real change, so a step that runs again in its own state does not enter
// it twice.
void walk_enter(TransferWindow* tw, int16_t state)
{
    if (tw->ludra_state != state) set_state(tw, state);
}

// Only the source side of a server-to-server mirror moves on through its partner. ServerStrays and
// ServerCompare use set_state like the one-server walks.
void walk_go(TransferWindow* tw, const WalkStates& family, int16_t state)
{
    if (family.family == WalkFamily::ServerSource) {
        partner_handoff(tw, state);
    } else {
        set_state(tw, state);
    }
}

// These are the three families with a deleting state in kFamilies; the two must be changed
// together.
bool walk_deletes(const WalkStates& family)
{
    return family.family == WalkFamily::Delete || family.family == WalkFamily::UploadStrays ||
           family.family == WalkFamily::ServerStrays;
}

// Asks for the partner to be answered whenever there is one, so a scripted event waiting on either
// window hears of the failure. It never asks for a reconnect.
void walk_command_done(TransferWindow* tw, DomainError error, const std::string& message)
{
    command_done(tw, error, message.c_str(), false, tw->partner != nullptr);
}

// Delete and Info reset the stack, the server-to-server families end the whole recursive
// operation, and the rest clear the stack. Only the server-to-server cleanup makes use of the
// error.
void walk_clear_stack(TransferWindow* tw, const WalkStates& family, DomainError error)
{
    switch (family.family) {
    case WalkFamily::Delete:
    case WalkFamily::Info:
        reset_dir_stack(tw);
        break;
    case WalkFamily::ServerSource:
    case WalkFamily::ServerStrays:
    case WalkFamily::ServerCompare:
        end_recursive_operation(tw, false, error);
        break;
    default:
        clear_dir_stack(tw);
        break;
    }
}

// Ends a walk that cannot go on: report, log line, stack cleanup, then the move to the next state.
// set_state comes last so that the log line is written before the window leaves for next. A null
// operation leaves out the log line.
void walk_fail(TransferWindow* tw, const WalkStates& family, const char* operation, DomainError error, int16_t next)
{
    // The server's text is copied before command_done runs, and stays empty when the window has no
    // protocol engine.
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    walk_command_done(tw, error, message);
    if (operation != nullptr) log_step_failure(operation, error, tw->ludra_state);
    walk_clear_stack(tw, family, error);
    set_state(tw, next);
}

bool walk_retry(TransferWindow* tw, DomainError error, int16_t retryState, bool reconnectHint)
{
    return retry_failed_operation(tw, error, retryState, false, false, false, reconnectHint);
}

// False tells the caller to carry on: there was no error, or the server gave one of three answers
// that need not stop the walk. True means the failure is dealt with here, by a retry or by ending
// the command, and the step must return.
bool walk_date_query_failed(TransferWindow* tw, DomainError error, const char* retryText)
{
    const int32_t code = error.GetCode();
    if (!error || code == walk_code::kRefused || code == walk_code::kSftpBadReply ||
        code == walk_code::kSftpNoSuchFile)
        return false;
    log_step_failure("ftp_modtime", error, tw->ludra_state);
    // A null retryText rules out a retry.
    if (retryText != nullptr && walk_retry(tw, error, tw->ludra_state, true)) {
        // retryText serves as the format string, so it must take exactly one int, the retry count.
        tprintf(retryText, int(tw->retry_count));
        return true;
    }
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    walk_command_done(tw, error, message);
    cancel_command(tw);
    return true;
}

// Switches from counting to transferring. Up-to-date folders are removed before the recount, so
// the file and byte totals that start the status batch leave them out. tw->mAnnex must be set.
void walk_end_counting_pass(TransferWindow* tw)
{
    tw->did_preflight = true;
    tw->is_preflight = false;
    TransferPreflight& queue = tw->mAnnex->transfer_queue;
    queue.RemoveUpToDateFolders();
    queue.Recount();
    GetTransferWindowGlue().TransferStatusStartBatch(tw, queue.FileCount(), queue.ByteCount());
}

namespace {

// The skipped paths for the error, the first few in full.
std::string LongPathsText(const std::vector<std::string>& paths)
{
    constexpr size_t kNamed = 3;
    std::string named;
    // Paths a and b give "a", "b" with the quotes included. With four paths the first three are
    // named and the text gives the count 4 and ends in "and others"; with exactly three, all are
    // named.
    for (size_t i = 0; i < paths.size() && i < kNamed; ++i) named += (i ? ", \"" : "\"") + paths[i] + "\"";
    boost::format text(paths.size() > kNamed
                           ? LocalizedString("%1% items were skipped because their paths are too long: %2% and others",
                                             "Recursive command: paths too long; %1% = count, %2% = the first paths")
                           : LocalizedString("Skipped because the path is too long: %2%",
                                             "Recursive command: paths too long; %2% = the paths"));
    // A localized text may use fewer placeholders than it is given values; with the error bits on,
    // boost::format would throw for that.
    text.exceptions(boost::io::no_error_bits);
    text % paths.size() % named;
    return text.str();
}

}  // namespace

void walk_finish(TransferWindow* tw)
{
    if (!walk_report_skipped(tw)) {
        // The caller that waits for the end hears of it (a drag's download).
        end_command_successfully(tw);
        return;
    }
    // walk_report_skipped has already ended the command through command_done, which ran the
    // failure continuation, so only the move to idle is left.
    go_idle(tw, false);
}

// Returns false without touching the command when nothing was skipped. Otherwise it ends the
// command with one error for both kinds of skipped items.
bool walk_report_skipped(TransferWindow* tw)
{
    if (tw->walk_refused_entries == 0 && tw->walk_long_paths.empty()) return false;
    std::string message;
    DomainError error = DomainError::FromOSStatus(walk_code::kBadName);
    if (tw->walk_refused_entries != 0) {
        boost::format text(LocalizedString("%1% listed items were skipped because their names cannot be used safely",
                                           "Recursive command: listing entries refused as names; %1% = count"));
        text.exceptions(boost::io::no_error_bits);
        text % tw->walk_refused_entries;
        message = text.str();
    }
    // When both kinds occurred, ENAMETOOLONG replaces the bad-name error and the path text comes
    // first, with the refused-name text after "; ".
    if (!tw->walk_long_paths.empty()) {
        error = DomainError::FromErrno(ENAMETOOLONG);
        message = LongPathsText(tw->walk_long_paths) + (message.empty() ? "" : "; " + message);
    }
    // Both records are emptied before command_done, which can run other code through the
    // continuation, so the same items are not reported twice.
    tw->walk_refused_entries = 0;
    tw->walk_long_paths.clear();
    command_done(tw, error, message.c_str(), false, false);
    return true;
}

bool walk_path_fits(TransferWindow* tw, const std::string& folder, const std::string& name)
{
    const std::string path = walk_join_path(tw, folder, name);
    // The comparison is strict because work_dir also needs room for the closing zero byte: a
    // buffer of 1024 bytes would take a path of at most 1023.
    if (path.size() < sizeof tw->work_dir) return true;
    // A counting pass meets the item again in the transfer pass.
    if (std::find(tw->walk_long_paths.begin(), tw->walk_long_paths.end(), path) != tw->walk_long_paths.end())
        return false;
    tprintf("Skipping \"%s\": its path is too long (%d bytes)\n", path.c_str(), int(path.size()));
    tw->walk_long_paths.push_back(path);
    return false;
}

void walk_keep_enclosing_folders(TransferWindow* tw)
{
    // Each folder the walk is inside waits at the head of its parent's
    // list, to be removed after its contents.
    for (int level = tw->dir_stack_base; level < tw->dir_stack_top; ++level) {
        const auto& list = tw->dir_stack[level].list;
        const auto& path = tw->dir_stack[level].path;
        const auto& inner = tw->dir_stack[level + 1].path;
        CodedFFname first;
        if (!list || !path || !inner || !list->Get(1, first)) continue;
        // The head is taken off only if it really is the folder entered next. With path "/a", head
        // "b" and an inner path "/a/b" the entry goes, so b is not removed when the walk returns
        // to "/a"; any other head stays listed.
        if (walk_join_path(tw, *path, first.name) == *inner) list->Remove(1);
    }
}

bool walk_unix_paths(TransferWindow* tw)
{
    // Without a protocol engine the answer comes from the server type kept on the window.
    return tw->protocol ? tw->protocol->ftp_unix_paths() : ServerTypeHasUnixPaths(tw->server_type);
}

// On servers without Unix paths the parts are simply put together, so the folder must already end
// in its own separator. With Unix paths "" and "b" give "b", "/" and "b" give "/b", and "/a" and
// "b" give "/a/b".
std::string walk_join_path(TransferWindow* tw, const std::string& folder, const std::string& name)
{
    if (!walk_unix_paths(tw)) return folder + name;
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool walk_accepts_listed_name(TransferWindow* tw, const CodedFFname& entry)
{
    const std::string name = entry.name;
    // Every listing may name the folder itself and its parent: dropped
    // without counting them as refusals.
    if (name == "." || name == "..") return false;
    // A slash would make the name point somewhere other than an item of the listed folder, and a
    // CR or LF would end an FTP command line early.
    const bool refused = name.empty() || name == "." || name == ".." ||
                         name.find_first_of("/\r\n") != std::string::npos;
    if (!refused) return true;
    std::string shown;
    // Line breaks are shown as question marks to keep the transcript entry on one line.
    for (char c : name) shown += (c == '\r' || c == '\n') ? '?' : c;
    tprintf("Skipping listed item with an unusable name: \"%s\"\n", shown.c_str());
    ++tw->walk_refused_entries;
    return false;
}

// Tells items to handle as files from those to treat otherwise. Unknown items follow the
// preference. Aliases count as files just in the families that delete, so that the alias itself is
// deleted and not walked into.
bool walk_entry_is_file(const CodedFFname& entry, WalkFamily family)
{
    if (entry.code == DOC_FF_CODE) return true;
    if (entry.code == UNKNOWN_FF_CODE && MysteryItemsAreFiles.Get()) return true;
    if (entry.code == ALIAS_FF_CODE &&
        (family == WalkFamily::Delete || family == WalkFamily::UploadStrays || family == WalkFamily::ServerStrays))
        return true;
    return false;
}
