// Changing the server's folder (to a named folder, the parent, or through
// the home folder for a path relative to it) and learning where the server
// is afterwards.
#include "engine/browse/navigation_steps.h"

#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/connect/connect.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/disconnect.h"
#include "engine/window/idle.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "protocol/ftp/ftp_errors.h"
#include "protocol/sftp/sftp_errors.h"

#include <cstring>
#include <string>
#include <utility>

using namespace WindowState;

namespace {

constexpr size_t kWorkingFolderAnswerSize = 4096;

// Ends the command with the step's failure: a refusal keeps the connection,
// anything else closes it (the window keeps its location).
void FailFolderStep(TransferWindow* tw, const char* operation, DomainError error, bool refusal)
{
    command_done(tw, error, server_message(tw).c_str(), false, false);
    log_step_failure(operation, error, tw->ludra_state);
    if (refusal) {
        go_idle(tw, false);
    } else {
        disconnect_window(tw, false, false, false);
    }
}

// The server's folder is not known: an empty work_dir stands for wherever
// the server is.
void UseServersCurrentFolder(TransferWindow* tw)
{
    invalidate_file_list(tw);
    tw->work_dir[0] = '\0';
    tw->work_dir_valid = true;
    UpdateTransferWindowTitle(tw);
    go_idle(tw, true);
}

int16_t PlainStateOf(int16_t homeRelative)
{
    switch (homeRelative) {
    case CHANGING_DIR_HOMEREL: return CHANGING_DIR;
    case GET_CHGING_DIR_HOMEREL: return GET_CHGING_DIR;
    case RGET_TRY_CWD_HOMEREL: return RGET_TRY_CWD;
    case RDEL_TRY_CWD_HOMEREL: return RDEL_TRY_CWD;
    case RGET_FILE_START_HOMEREL: return RGET_FILE_START;
    case RDEL_DELETING_HOMEREL: return RDEL_DELETING;
    default: return RINFO_TRY_CWD;
    }
}

// Whether the window waits for this change of folder to open a folder
// shortcut's location: a folder command of a shortcut whose only entry has
// no name. An address opened as a folder is not one: a file it names is
// not a folder, and is reported so.
bool OpensLocationAsFolder(TransferWindow* tw)
{
    CodedFFname entry;
    return tw->cur_cmd == uint32_t(cmd_ChangeFolder) && (tw->cmd_flags & cmd_flag::folder_shortcut) != 0 &&
           tw->mAnnex && tw->namelist && tw->namelist->Count() == 1 && tw->namelist->Get(1, entry) &&
           entry.name[0] == '\0';
}

// The location's path without its trailing "/".
std::string LocationPath(TransferWindow* tw)
{
    std::string path = tw->cur_name.name;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The location turned out to be a file: the command becomes a get of its
// last name from its parent folder, as for a file shortcut. False when the
// path names no item inside a known parent.
bool GetLocationAsFile(TransferWindow* tw)
{
    const std::string path = LocationPath(tw);
    // A name alone is relative to the home folder, where the refused change
    // left the server.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos ? tw->home_dir[0] == '\0' : slash + 1 >= path.size()) return false;
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    const std::string parent = slash == std::string::npos ? std::string(tw->home_dir)
                               : slash == 0                ? std::string("/")
                                                           : path.substr(0, slash);
    CodedFFname entry;
    tw->namelist->Get(1, entry);
    entry.code = DOC_FF_CODE;
    if (!entry.SetName(name.c_str())) return false;
    tw->namelist->RemoveAll();
    tw->namelist->Append(entry);
    tw->cur_cmd = uint32_t(cmd_Get);
    SetTextField(tw->cur_name.name, parent);
    set_state(tw, CHANGING_DIR);
    return true;
}

// A location opened as a folder that the server said does not exist may be
// a file: its size is asked, in binary type (some servers refuse SIZE in
// ASCII type, and the download is binary). With a size it is downloaded;
// otherwise the refusal of the change of folder is reported as it came.
void AskWhetherLocationIsFile(TransferWindow* tw)
{
    int64_t size = 0;
    // Once the type is binary this answers at once, so each poll may ask.
    DomainError answer = tw->protocol->ftp_set_mode(true, false);
    if (!answer) answer = tw->protocol->ftp_size(LocationPath(tw).c_str(), &size);
    if (answer.IsInProgress()) return;
    const DomainError refusal = *tw->mAnnex->refused_location;
    const std::string reply = std::exchange(tw->mAnnex->refused_location_reply, {});
    tw->mAnnex->refused_location.reset();
    if (!answer && GetLocationAsFile(tw)) return;
    command_done(tw, refusal, reply.c_str(), false, false);
    log_step_failure("ftp_cwd", refusal, tw->ludra_state);
    go_idle(tw, false);
}

}  // namespace

void step_changing_dir(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    tw->upload_completed = false;
    const int16_t state = tw->ludra_state;
    const bool up = state == CHANGING_DIR_UP;
    const bool named = tw->cur_name.name[0] != '\0';
    if (state == CHANGING_DIR && named && tw->mAnnex && tw->mAnnex->refused_location && OpensLocationAsFolder(tw)) {
        AskWhetherLocationIsFile(tw);
        return;
    }
    DomainError answer;
    if (up) {
        answer = tw->protocol->ftp_cdup();
    } else if (named) {
        answer = check_name_for_server(tw, tw->cur_name.name);
        if (!answer) answer = tw->protocol->ftp_cwd(tw->cur_name.name);
    }
    if (answer.IsInProgress()) return;
    if (!answer) {
        // The server is somewhere else now: state 104 asks where.
        if (up || named) tw->work_dir_valid = false;
        go_idle(tw, true);
        return;
    }
    if (answer == ftp_errors::kAccountNeeded) {
        tw->work_dir_valid = false;
        ask_password(tw, tw->cur_name.name);
        set_state(tw, GET_CHGING_DIR_ASK_PASS);
        return;
    }
    // Open-or-get: what cannot be entered as a folder is downloaded, unless
    // the server said that permission was denied.
    if (state == GET_CHGING_DIR &&
        (answer == ftp_errors::kNoSuchItem || answer == ftp_errors::kUnexpectedReply ||
         answer == SFTP_NOT_A_FOLDER_ERR || answer == SFTP_BAD_REPLY_ERR)) {
        set_state(tw, GET_NO_CHNG_DIR);
        return;
    }
    if (state == CHANGING_DIR && named && answer == ftp_errors::kNoSuchItem && OpensLocationAsFolder(tw)) {
        tw->mAnnex->refused_location = answer;
        tw->mAnnex->refused_location_reply = server_message(tw);
        AskWhetherLocationIsFile(tw);
        return;
    }
    FailFolderStep(tw, up ? "ftp_cdup" : "ftp_cwd", answer, is_server_refusal(answer, true));
}

void step_getting_wd(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    char folder[kWorkingFolderAnswerSize] = {};
    const DomainError answer = tw->protocol->ftp_pwd(folder, sizeof folder);
    if (answer.IsInProgress()) return;
    if (!answer) {
        folder[sizeof folder - 1] = '\0';
        // The server accepted the folder change of open-or-get without
        // moving: the item is a file.
        if (tw->last_state == GET_CHGING_DIR && std::strcmp(folder, tw->work_dir) == 0 &&
            tw->cur_name.code != ALIAS_FF_CODE && std::strcmp(tw->cur_name.name, ".") != 0) {
            set_state(tw, GET_NO_CHNG_DIR);
            return;
        }
        // A folder too long for work_dir is not cut: a shorter path would
        // name another folder. The server's current folder is used instead.
        if (std::strlen(folder) >= sizeof tw->work_dir) {
            tprintf("ftp_pwd: the folder's path is longer than %zu bytes; using the server's current folder\n",
                    sizeof tw->work_dir - 1);
            UseServersCurrentFolder(tw);
            return;
        }
        invalidate_file_list(tw);
        SetTextField(tw->work_dir, folder);
        tw->work_dir_valid = true;
        UpdateTransferWindowTitle(tw);
        GetTransferWindowGlue().AddRecentFolder(tw->hostname, tw->username, tw->work_dir);
        go_idle(tw, true);
        return;
    }
    if (answer == ftp_errors::kUnexpectedReply || answer == SFTP_BAD_REPLY_ERR) {
        UseServersCurrentFolder(tw);
        return;
    }
    FailFolderStep(tw, "ftp_pwd", answer, false);
}

void step_home_relative(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    tw->upload_completed = false;
    const int16_t state = tw->ludra_state;
    DomainError answer;
    // Also when the current folder is not known: the server may be anywhere
    // after a raw command, though work_dir still names the home folder.
    if (tw->home_dir[0] != '\0' && (!tw->work_dir_valid || std::strcmp(tw->home_dir, tw->work_dir) != 0))
        answer = tw->protocol->ftp_cwd(tw->home_dir);
    if (answer.IsInProgress()) return;
    if (!answer) {
        std::memcpy(tw->work_dir, tw->home_dir, sizeof tw->work_dir);
        tw->work_dir_valid = true;
        set_state(tw, PlainStateOf(state));
        return;
    }
    if (!is_server_refusal(answer, false)) {
        FailFolderStep(tw, "ftp_cwd", answer, false);
        return;
    }
    command_done(tw, answer, server_message(tw).c_str(), false, false);
    log_step_failure("ftp_cwd", answer, state);
    switch (state) {
    case RGET_TRY_CWD_HOMEREL:
        clear_dir_stack(tw);
        set_state(tw, GETTING_WD);
        break;
    case RDEL_TRY_CWD_HOMEREL:
    case RINFO_TRY_CWD_HOMEREL:
        tw->work_dir_valid = false;
        clear_dir_stack(tw);  // forgets the working folder too
        set_state(tw, GETTING_WD);
        break;
    default:
        go_idle(tw, false);
        break;
    }
}
