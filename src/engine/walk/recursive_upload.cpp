// The recursive upload: local items from the upload record's walk (or,
// in the transfer pass, from the queue of the counting pass), folders
// made and entered on the server, dates compared in a mirror and server
// strays deleted through the walk's deletion family. The destination of a
// copy between servers makes, enters and leaves its folders and deletes
// its strays with the same steps, in states of its own.
#include "engine/walk/walk.h"

#include "core/transcript.h"
#include "engine/browse/file_list.h"
#include "engine/window/command_done.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/disconnect.h"
#include "engine/window/engine_clock.h"
#include "engine/window/idle.h"
#include "engine/copy/server_to_server_steps.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "protocol/gftp.h"
#include "system/date_text.h"
#include "system/transfer_names.h"
#include "transfer/uploader.h"

#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

using namespace WindowState;
using namespace walk_code;

namespace {

constexpr int64_t kTimeZoneSlack = 82800;
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

bool FolderMissing(int32_t code)
{
    return code == kRefused || code == kUnavailable || code == kPermission || code == kSftpBadReply ||
           code == kSftpNoSuchFile || code == kSftpPermission;
}

bool FatalFolderError(int32_t code)
{
    return code == kTooDeep || code == kSftpExists;
}

// The states of the folder steps: the upload's own, or those of the
// destination of a copy between servers, which hands back to its partner
// where the upload takes its next item.
struct FolderStates {
    int16_t making;
    int16_t entering;
    int16_t leaving;
    int16_t getting_wd;
    int16_t list;          // the listing a mirror compares with
    int16_t next;          // the next item, or the wait for the partner
    int16_t delete_strays;
    int16_t stray_walk;    // the deletion family's START state
};

constexpr FolderStates kUploadStates{RPUT_MAKING_DIR, RPUT_ENTERING_DIR,  RPUT_LEAVING_DIR,   RPUT_GETTING_WD,
                                     RPUT_GET_LIST,   RPUT_START,         RPUT_DELETE_STRAYS, RPUT_RDEL_START};
constexpr FolderStates kPairedStates{XFER_PUT_MAKING_DIR, XFER_PUT_ENTERING_DIR,   XFER_PUT_LEAVING_DIR,
                                     XFER_PUT_GETTING_WD, XFER_PUT_GET_LIST,       XFER_PUT_WAITING,
                                     XFER_PUT_DELETE_STRAYS, XFER_PUT_RDEL_START};

bool Paired(const FolderStates& states)
{
    return states.next == XFER_PUT_WAITING;
}

void BatchProgress(TransferWindow* tw)
{
    GetTransferWindowGlue().TransferStatusSetBatchProgress(tw, tw->mAnnex->transfer_queue.Size());
}

// Ends the command at once: report, clear the stack, read the working
// folder again.
void EndNow(TransferWindow* tw, const char* operation, DomainError error)
{
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    walk_command_done(tw, error, message);
    log_step_failure(operation, error, tw->ludra_state);
    if (tw->partner) {
        end_recursive_operation(tw, false, error);
    } else {
        clear_dir_stack(tw);
    }
    set_state(tw, GETTING_WD);
}

void RetryOrDisconnect(TransferWindow* tw, const char* operation, DomainError error, int16_t retryState, bool hint,
                       const char* retryText)
{
    log_step_failure(operation, error, tw->ludra_state);
    if (walk_retry(tw, error, retryState, hint)) {
        tprintf(retryText, int(tw->retry_count));
        return;
    }
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    walk_command_done(tw, error, message);
    disconnect_window(tw, false, false, false);
}

// A stray's deletion runs as a sub-walk of the deletion family on a second
// entry for the current folder.
void StartStrayDeletion(TransferWindow* tw, const CodedFFname& stray, const FolderStates& states)
{
    const std::string here = dir_stack_top_path(tw);
    tw->dir_stack_base = int16_t(tw->dir_stack_top + 1);
    push_dir_stack(tw, here);
    tw->namelist->Append(stray);
    set_state(tw, states.stray_walk);
}

void EndOfWalk(TransferWindow* tw)
{
    tw->dir_stack[0].path.reset();
    tw->dir_stack_top = 0;
    if (tw->parent_after_put) {
        // What was skipped is reported before the window moves up.
        walk_report_skipped(tw);
        set_state(tw, CHANGING_DIR_UP);
        return;
    }
    const bool complete = tw->walk_refused_entries == 0 && tw->walk_long_paths.empty();
    walk_finish(tw);
    // A droplet's upload may ask for the program to quit once it is done;
    // an upload that skipped items stays on screen with its report.
    if (!std::exchange(tw->quit_after_put, false) || !complete) return;
    // The finished command leaves the running slot unless another waits,
    // so only other work keeps the program from quitting.
    if (tw->mAnnex && tw->mAnnex->command_queue.empty()) RunNextQueuedCommand(tw);
    TransferWindowGlue& glue = GetTransferWindowGlue();
    if (!glue.QuitRequiresInteraction()) glue.TerminateApplication();
}

// An item whose server path does not fit is skipped, and with a folder
// everything in it, up to its end. A counting pass that enters no folders
// leaves the check to the transfer pass.
bool SkipsLongPath(TransferWindow* tw, const TransferSpec& step)
{
    if (tw->walk_long_path_skip_depth > 0) {
        if (step.IsFolderStart()) ++tw->walk_long_path_skip_depth;
        if (step.IsFolderEnd()) --tw->walk_long_path_skip_depth;
        return true;
    }
    if (step.IsFolderEnd()) return false;
    if (tw->is_preflight && (!tw->mirror_xfer || tw->missing_local_depth > 0)) return false;
    if (walk_path_fits(tw, dir_stack_top_path(tw), tw->cur_name.name)) return false;
    if (step.IsFolderStart()) tw->walk_long_path_skip_depth = 1;
    return true;
}

// One item; answers whether RPUT_START takes the next one at once.
bool TakeItem(TransferWindow* tw)
{
    TransferSpecPtr step;
    if (tw->did_preflight) {
        step = tw->mAnnex->transfer_queue.PopFront();
    } else {
        if (tw->uploader == nullptr) {
            EndNow(tw, "next_upload", DomainError::FromOSStatus(-50));
            return false;
        }
        int16_t result = 0;
        step = next_upload(*tw->uploader, result);
        if (result < 0) {
            EndNow(tw, "next_upload", DomainError::FromOSStatus(result));
            return false;
        }
        if (step && tw->is_preflight) {
            tw->mAnnex->transfer_queue.Append(step);
            BatchProgress(tw);
        }
    }
    tw->mAnnex->mCurTransferSpec = step;
    if (!step) {
        if (tw->is_preflight) {
            walk_end_counting_pass(tw);
            return false;  // the transfer pass starts at the next poll
        }
        EndOfWalk(tw);
        return false;
    }
    tw->cur_name = step->ToCodedFFname();
    if (step->IsFile()) {
        tw->binary_xfer = step->IsBinary();
        tw->macbin_xfer = step->IsMacBinary() && tw->binary_xfer && ServerSupportsMacBinary(tw);
        tw->store_unique = step->IsUniqueName();
    }
    if (step->IsDeletion()) {
        CodedFFname stray = tw->cur_name;
        stray.SetName(step->GetName().c_str());
        stray.code = step->IsFolderDeletion() ? FOLDER_FF_CODE : DOC_FF_CODE;
        tw->cur_name = stray;
        StartStrayDeletion(tw, stray, kUploadStates);
        return false;
    }
    if (SkipsLongPath(tw, *step)) return true;
    if (tw->is_preflight && !tw->mirror_xfer) {
        if (step->IsFolderStart()) step->SetFolderMark2();
        return true;
    }
    if (step->IsFolderStart()) {
        if (tw->is_preflight && tw->missing_local_depth > 0) {
            // Below a folder the server lacks nothing exists either: the
            // server is still in an outer folder, where a folder of the
            // same name would be the wrong one.
            ++tw->missing_local_depth;
            step->SetFolderMark1();
            return true;
        }
        set_state(tw, step->IsFolderStartWithMark1() ? RPUT_MAKING_DIR : RPUT_ENTERING_DIR);
        return false;
    }
    if (step->IsFolderEnd()) {
        if (tw->is_preflight && tw->missing_local_depth > 0) {
            --tw->missing_local_depth;
            return true;
        }
        if (tw->dir_stack_top < tw->dir_stack_base) return true;
        if (tw->mirror_xfer && tw->delete_strays) {
            set_state(tw, RPUT_DELETE_STRAYS);
            return false;
        }
        if (tw->dir_stack_top > tw->dir_stack_base) {
            pop_dir_stack(tw);
            set_state(tw, RPUT_LEAVING_DIR);
            return false;
        }
        return true;
    }
    // A file.
    if (tw->is_preflight) {
        if (tw->missing_local_depth == 0) {
            set_state(tw, RPUT_CHECKING_DATE);
            return false;
        }
        step->SetUpToDate(false, 0, true);
        return true;
    }
    if (!tw->did_preflight) {
        set_state(tw, tw->mirror_xfer ? RPUT_CHECKING_DATE : RPUT_SETTING_UP);
        return false;
    }
    if (tw->mirror_xfer && step->IsUpToDateFile()) return true;
    if (tw->uploader != nullptr) upload_from_transfer_spec(*tw->uploader, step);
    set_state(tw, RPUT_SETTING_UP);
    return false;
}

void StepStart(TransferWindow* tw)
{
    const uint32_t deadline = EngineTickCount() + kWalkStepBudgetTicks;
    while (TakeItem(tw)) {
        if (tw->ludra_state != RPUT_START) return;
        if (int32_t(EngineTickCount() - deadline) >= 0) return;
    }
}

// A name that makes a folder in the folder shown, not somewhere below it.
bool IsPlainName(TransferWindow* tw, const std::string& name)
{
    if (!walk_unix_paths(tw)) return true;
    if (name.find("../") != std::string::npos) return false;
    const size_t slash = name.find('/');
    return slash == std::string::npos || slash + 1 == name.size();
}

void StepMakingDir(TransferWindow* tw, const FolderStates& states)
{
    GetTransferWindowGlue().TransferStatusSetItemName(tw, tw->cur_name.name);
    int32_t mode = 0;
    const DomainError error = tw->protocol->ftp_mkdir(tw->cur_name.name, &mode);
    if (error.IsInProgress()) return;
    if (error) {
        EndNow(tw, "ftp_mkdir", error);
        return;
    }
    if ((uint32_t(mode) & kCodedPermissionsValid) == kCodedPermissionsValid) tw->cur_name.permissions = uint32_t(mode);
    if (tw->dir_stack_top == tw->dir_stack_base && IsPlainName(tw, tw->cur_name.name) && tw->file_list) {
        CodedFFname row = tw->cur_name;
        row.code = FOLDER_FF_CODE;
        row.ldate = int64_t(std::time(nullptr)) + kSecondsFrom1904To1970;
        row.size = -1;
        row.ownerindex = 0;
        row.groupindex = 0;
        row.kindindex = 0;
        row.authentication = uint8_t(tw->connection_type);
        row.encrypt = tw->encrypt_traffic ? 1 : 0;
        const size_t length = std::strlen(row.name);
        if (length > 1 && row.name[length - 1] == '/' && walk_unix_paths(tw)) row.name[length - 1] = '\0';
        tw->file_list->InsertSorted(row);
        GetTransferWindowGlue().ReloadFileList(tw);
        list_new_entry_in_other_windows(tw, row);
    }
    set_state(tw, states.entering);
}

void StepEnteringOrLeaving(TransferWindow* tw, bool entering, const FolderStates& states)
{
    tw->upload_completed = false;
    std::string path;
    if (!entering) {
        path = dir_stack_top_path(tw);
    } else if (CheckForFolderBeingUploadedUsingAbsolutePath.Get() && tw->work_dir_valid && walk_unix_paths(tw) &&
               tw->connection_type == 0) {
        path = walk_join_path(tw, tw->work_dir, tw->cur_name.name);
    } else {
        path = tw->cur_name.name;
    }
    DomainError error = tw->protocol->ftp_cwd(path.c_str());
    if (error.IsInProgress()) return;
    if (!error && entering && tw->dir_stack_top >= kWalkDeepestEntry) error = kDomainErrorPathTooLong;
    if (error.GetCode() == kSftpNotAFolder) error = DomainError::FromOSStatus(kSftpExists);
    if (error) {
        const int32_t code = error.GetCode();
        if (FolderMissing(code)) {
            if (!entering) {
                EndNow(tw, "ftp_cwd", error);
            } else if (tw->is_preflight && !Paired(states)) {
                ++tw->missing_local_depth;
                if (TransferSpecPtr last = tw->mAnnex->transfer_queue.Last()) last->SetFolderMark1();
                set_state(tw, RPUT_START);
            } else {
                set_state(tw, states.making);
            }
            return;
        }
        if (FatalFolderError(code)) {
            EndNow(tw, "ftp_cwd", error);
            return;
        }
        RetryOrDisconnect(tw, "ftp_cwd", error, tw->ludra_state, !entering,
                          "Error changing directory, will retry (attempt #%d)\n");
        return;
    }
    const bool atBase = tw->dir_stack_top == tw->dir_stack_base;
    if (entering) {
        if (atBase) tw->file_list_was_valid = tw->file_list_valid;
        tw->work_dir_valid = false;
        tw->file_list_valid = false;
        set_state(tw, states.getting_wd);
        return;
    }
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    SetTextField(tw->work_dir, path);
    tw->work_dir_valid = true;
    if (atBase) {
        tw->file_list_valid = tw->file_list_was_valid;
        tw->file_list_was_valid = false;
    }
    set_state(tw, states.next);
}

void StepGettingWd(TransferWindow* tw, const FolderStates& states)
{
    char buffer[4096] = {};
    const DomainError error = tw->protocol->ftp_pwd(buffer, sizeof buffer);
    if (error.IsInProgress()) return;
    if (error) {
        const int32_t code = error.GetCode();
        if (code == kRefused || code == kSftpBadReply) {
            EndNow(tw, "ftp_pwd", error);
        } else {
            RetryOrDisconnect(tw, "ftp_pwd", error, states.entering, true,
                              "Error getting working directory, will retry (attempt #%d)\n");
        }
        return;
    }
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    push_dir_stack(tw, buffer);
    SetTextField(tw->work_dir, buffer);
    tw->work_dir_valid = true;
    set_state(tw, tw->mirror_xfer && !tw->did_preflight ? states.list : states.next);
}

std::string Iso(int64_t date)
{
    return date != 0 ? formatISO8601String(date) : std::string("[no file or date found]");
}

void StepCheckingDate(TransferWindow* tw)
{
    GetTransferWindowGlue().TransferStatusSetItemName(tw, tw->cur_name.name);
    int64_t date = 0;
    DomainError error;
    if (const auto listed = walk_listed_file(tw, tw->cur_name.name); listed && listing_date_is_exact(tw, *listed)) {
        date = listed->ldate;
    } else {
        error = tw->protocol->ftp_modtime(tw->cur_name.name, &date);
    }
    if (error.IsInProgress()) return;
    const int32_t code = error.GetCode();
    if (walk_date_query_failed(tw, error, "Error getting modification date, will retry (attempt #%d)\n")) return;
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    const bool unsure = bool(error);
    if (code == kRefused || code == kSftpBadReply) {
        // No modification-time query: the listing's date, which may be in
        // another time zone.
        if (const auto listed = walk_listed_file(tw, tw->cur_name.name)) {
            date = listed->ldate - kTimeZoneSlack;
            error = DomainError();
        }
    }
    const bool upload = bool(error) || date < tw->cur_name.ldate;
    if (error) date = 0;
    tprintf("RPUT_CHECKING_DATE: Local file %s modified %s Remote file %s modified %s%s%s\n", tw->cur_name.name,
            Iso(tw->cur_name.ldate).c_str(), tw->cur_name.name, Iso(date).c_str(),
            unsure ? ", unsure of time zone" : "", upload ? ", will upload" : ", no need to upload");
    if (tw->is_preflight) {
        if (TransferSpecPtr last = tw->mAnnex->transfer_queue.Last()) last->SetUpToDate(!upload, date, unsure);
        set_state(tw, RPUT_START);
        return;
    }
    set_state(tw, upload ? RPUT_SETTING_UP : RPUT_START);
}

// A server name that comes back unchanged from its local form; any other
// could never be matched with a local item, so it is never a stray.
bool MapsToLocalName(TransferWindow* tw, const std::string& name)
{
    const int32_t serverType = GetServerType(tw);
    if (name.size() >= 256) return false;
    const std::string local = localNameForDownload(name, serverType);
    const bool utf8Names = tw->protocol != nullptr && tw->protocol->ftp_names_in_utf8();
    return !local.empty() && remoteNameForUpload(local, serverType, utf8Names) == name;
}

// One listed server item; answers whether to take the next one at once.
bool TakeStray(TransferWindow* tw, const FolderStates& states)
{
    if (!tw->namelist || !tw->namelist->Remove(1, &tw->cur_name)) {
        if (Paired(states)) {
            set_state(tw, XFER_PUT_WAITING);
        } else if (tw->dir_stack_top > tw->dir_stack_base) {
            pop_dir_stack(tw);
            set_state(tw, RPUT_LEAVING_DIR);
        } else {
            set_state(tw, RPUT_START);
        }
        return false;
    }
    if (tw->cur_name.code == ALIAS_FF_CODE) return true;
    if (Paired(states)) {
        // The source left only the names it does not have.
        StartStrayDeletion(tw, tw->cur_name, states);
        return false;
    }
    if (!MapsToLocalName(tw, tw->cur_name.name)) return true;
    if (tw->uploader != nullptr && has_local_counterpart(*tw->uploader, tw->cur_name, uint32_t(GetServerType(tw))))
        return true;
    if (tw->is_preflight) {
        tw->mAnnex->transfer_queue.InsertBeforeLast(MakeDeleteTransferSpec(
            tw->cur_name.name, tw->cur_name.code == FOLDER_FF_CODE, tw->cur_name.ldate));
        return true;
    }
    StartStrayDeletion(tw, tw->cur_name, states);
    return false;
}

void StepDeleteStrays(TransferWindow* tw, const FolderStates& states)
{
    const uint32_t deadline = EngineTickCount() + kWalkStepBudgetTicks;
    while (TakeStray(tw, states)) {
        if (int32_t(EngineTickCount() - deadline) >= 0) return;
    }
}

}  // namespace

bool run_recursive_upload_step(TransferWindow* tw)
{
    switch (tw->ludra_state) {
    case RPUT_START:
        StepStart(tw);
        return true;
    case RPUT_CHECKING_DATE:
        StepCheckingDate(tw);
        return true;
    default:
        break;
    }
    for (const FolderStates* states : {&kUploadStates, &kPairedStates}) {
        const int16_t state = tw->ludra_state;
        if (state == states->making) {
            StepMakingDir(tw, *states);
        } else if (state == states->entering || state == states->leaving) {
            StepEnteringOrLeaving(tw, state == states->entering, *states);
        } else if (state == states->getting_wd) {
            StepGettingWd(tw, *states);
        } else if (state == states->delete_strays) {
            StepDeleteStrays(tw, *states);
        } else {
            continue;
        }
        return true;
    }
    return false;
}
