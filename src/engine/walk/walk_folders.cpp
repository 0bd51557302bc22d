// Entering a folder of the walk, learning its path and coming back up.
#include "engine/walk/walk.h"

#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/disconnect.h"
#include "engine/copy/server_to_server_steps.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "protocol/gftp.h"

#include <cstring>

using namespace WindowState;
using namespace walk_code;

namespace {

bool AtBase(const TransferWindow* tw)
{
    return tw->dir_stack_top == tw->dir_stack_base;
}

bool IsPermission(int32_t code)
{
    return code == kPermission || code == kSftpPermission;
}

bool IsRefused(int32_t code)
{
    return code == kRefused || code == kSftpBadReply || code == kSftpFailure;
}

void FailAndDisconnect(TransferWindow* tw, const char* operation, DomainError error)
{
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    walk_command_done(tw, error, message);
    log_step_failure(operation, error, tw->ludra_state);
    disconnect_window(tw, false, false, true);
}

// The entry is a link to another place: the server has moved into it,
// so the walk goes back to the parent and treats the entry as a link
// (deleted itself, or skipped).
void ReturnFromLink(TransferWindow* tw, const WalkStates& family, const std::string& path)
{
    tprintf("Not descending into \"%s\": it leads to %s\n", tw->cur_name.name, path.c_str());
    tw->cur_name.code = ALIAS_FF_CODE;
    tw->walk_link_return = true;
    walk_go(tw, family, family.backtrack);
}

// The entry named the folder the walk started in.
bool IsStartFolder(const TransferWindow* tw, const WalkStates& family)
{
    return tw->cur_name.name[0] == '\0' && AtBase(tw) &&
           (tw->mirror_xfer || family.family == WalkFamily::Download || family.family == WalkFamily::Info);
}

void EnterPushedFolder(TransferWindow* tw, const WalkStates& family, const std::string& path)
{
    switch (family.family) {
    case WalkFamily::Delete:
    case WalkFamily::UploadStrays:
    case WalkFamily::ServerStrays: {
        // Met again after its contents, as an item to delete.
        tw->cur_name.code = FOLDER_FF_CODE;
        const auto& parent = tw->dir_stack[tw->dir_stack_top - 1].list;
        if (parent) parent->Insert(1, tw->cur_name);
        set_state(tw, family.get_list);
        break;
    }
    case WalkFamily::Info:
        tw->cur_name.code = FOLDER_FF_CODE;
        ++tw->info_folder_count;
        note_info_folder(tw);
        set_state(tw, RINFO_GET_LIST);
        break;
    case WalkFamily::Download:
        if (!download_enter_local_folder(tw, path)) return;
        set_state(tw, tw->did_preflight ? RGET_START : RGET_GET_LIST);
        break;
    case WalkFamily::ServerSource:
        // The destination enters (or makes) its folder of that name while
        // this window lists its own.
        if (tw->partner) set_state(tw->partner, XFER_PUT_ENTERING_DIR);
        set_state(tw, XFER_GET_GET_LIST);
        break;
    case WalkFamily::UploadCompare:
    case WalkFamily::ServerCompare:
        break;
    }
}

}  // namespace

void step_walk_try_cwd(TransferWindow* tw, const WalkStates& family)
{
    tw->upload_completed = false;
    DomainError error = tw->protocol->ftp_cwd(tw->cur_name.name);
    if (error.IsInProgress()) return;
    if (!error) {
        if (tw->dir_stack_top < kWalkDeepestEntry) {
            if (AtBase(tw)) tw->file_list_was_valid = tw->file_list_valid;
            tw->work_dir_valid = false;
            tw->file_list_valid = false;
            walk_go(tw, family, family.getting_wd);
            return;
        }
        error = kDomainErrorPathTooLong;
    }
    const int32_t code = error.GetCode();
    if (IsPermission(code) && family.family == WalkFamily::Download && IgnoreDownloadPermissionErrors.Get()) {
        tprintf("Permission error, skipping download of folder: %s\n", tw->cur_name.name);
        set_state(tw, RGET_START);
        return;
    }
    if (IsPermission(code) && family.family == WalkFamily::Info) {
        set_state(tw, RINFO_START);
        return;
    }
    if ((code == kUnavailable && tw->cur_name.code != FOLDER_FF_CODE) || code == kSftpNotAFolder) {
        if (walk_file_entry(tw, family)) walk_enter(tw, family.start);
        return;
    }
    if (IsRefused(code) || IsPermission(code) || code == kUnavailable || code == kSftpNoSuchFile ||
        code == kTooDeep) {
        walk_fail(tw, family, "ftp_cwd", error, GETTING_WD);
        return;
    }
    FailAndDisconnect(tw, "ftp_cwd", error);
}

void step_walk_getting_wd(TransferWindow* tw, const WalkStates& family)
{
    char buffer[4096] = {};
    const DomainError error = tw->protocol->ftp_pwd(buffer, sizeof buffer);
    if (error.IsInProgress()) return;
    if (error) {
        if (IsRefused(error.GetCode())) {
            walk_fail(tw, family, "ftp_pwd", error, GETTING_LIST);
        } else {
            FailAndDisconnect(tw, "ftp_pwd", error);
        }
        return;
    }
    const std::string path = buffer;
    const std::string top = dir_stack_top_path(tw);
    SetTextField(tw->work_dir, path);
    tw->work_dir_valid = true;

    if (!IsStartFolder(tw, family)) {
        if (path == top) {
            // The change of folder led nowhere new: a link to this folder.
            if (walk_deletes(family)) tw->cur_name.code = ALIAS_FF_CODE;
            if (walk_file_entry(tw, family)) walk_enter(tw, family.start);
            return;
        }
        // A folder is entered only when it is the parent's folder of that
        // name and not one the walk is already inside; anything else is a
        // link, which a walk never follows.
        const bool joined = !walk_unix_paths(tw) || path == walk_join_path(tw, top, tw->cur_name.name);
        if (!joined || dir_stack_holds(tw, path)) {
            ReturnFromLink(tw, family, path);
            return;
        }
    }
    push_dir_stack(tw, path);
    EnterPushedFolder(tw, family, path);
}

void step_walk_backtrack(TransferWindow* tw, const WalkStates& family)
{
    tw->upload_completed = false;
    const std::string path = dir_stack_top_path(tw);
    // No command when there is nowhere to go: the download's unknown base
    // folder, or the folder the server is known to be in already (the walk
    // learned the folder it started in without leaving it).
    const bool noCommand = ((family.family == WalkFamily::Download || family.family == WalkFamily::ServerSource) &&
                            AtBase(tw) && path.empty()) ||
                           (tw->work_dir_valid && !path.empty() && path == tw->work_dir);
    if (!noCommand) {
        const DomainError error = tw->protocol->ftp_cwd(path.c_str());
        if (error.IsInProgress()) return;
        if (error) {
            const int32_t code = error.GetCode();
            if (IsRefused(code) || IsPermission(code)) {
                tw->walk_link_return = false;
                walk_fail(tw, family, "ftp_cwd", error, GETTING_WD);
                return;
            }
            log_step_failure("ftp_cwd", error, tw->ludra_state);
            if (walk_retry(tw, error, tw->ludra_state, true)) {
                tprintf("Error changing directory, will retry (attempt #%d)\n", int(tw->retry_count));
                return;
            }
            tw->walk_link_return = false;
            const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
            walk_command_done(tw, error, message);
            disconnect_window(tw, false, false, true);
            return;
        }
        SetTextField(tw->work_dir, path);
        tw->work_dir_valid = true;
        tw->file_list_valid = false;
    }
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    if (AtBase(tw)) {
        tw->file_list_valid = tw->file_list_was_valid;
        tw->file_list_was_valid = false;
    }
    if (tw->walk_link_return) {
        tw->walk_link_return = false;
        walk_go(tw, family, walk_deletes(family) ? family.deleting : family.start);
        return;
    }
    switch (family.family) {
    case WalkFamily::Delete:
    case WalkFamily::UploadStrays:
    case WalkFamily::ServerStrays:
        if (!tw->namelist || !tw->namelist->Remove(1, &tw->cur_name)) {
            set_state(tw, family.start);
            return;
        }
        set_state(tw, family.deleting);
        return;
    case WalkFamily::Info:
        set_state(tw, RINFO_START);
        return;
    case WalkFamily::Download:
        if (!download_leave_local_folder(tw)) return;
        set_state(tw, RGET_START);
        return;
    case WalkFamily::ServerSource:
        if (tw->partner) set_state(tw->partner, XFER_PUT_BACKTRACK);
        partner_handoff(tw, XFER_GET_START);
        return;
    case WalkFamily::UploadCompare:
    case WalkFamily::ServerCompare:
        return;
    }
}
