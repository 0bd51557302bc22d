/*
 * Hands a window's navigation states to their steps and holds the judgements those steps share
 * about errors and names. One call runs at most one step, chosen by the window's current state.
 */
#include "engine/browse/navigation_steps.h"

#include "engine/window/step_families.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "protocol/ftp/ftp_errors.h"
#include "protocol/gftp.h"
#include "protocol/sftp/sftp_errors.h"

#include <cstring>

bool run_navigation_step(TransferWindow* tw)
{
    using namespace WindowState;
    switch (tw->ludra_state) {
    case GETTING_WD:
        step_getting_wd(tw);
        return true;
    case GETTING_LIST:
        step_getting_list(tw);
        return true;
    case CHANGING_DIR:
    case CHANGING_DIR_UP:
    case GET_CHGING_DIR:
        step_changing_dir(tw);
        return true;
    // These states share one step, which receives nothing but the window and so can tell them
    // apart only by what the window holds.
    case CHANGING_DIR_HOMEREL:
    case GET_CHGING_DIR_HOMEREL:
    case RGET_TRY_CWD_HOMEREL:
    case RDEL_TRY_CWD_HOMEREL:
    case RGET_FILE_START_HOMEREL:
    case RDEL_DELETING_HOMEREL:
    case RINFO_TRY_CWD_HOMEREL:
        step_home_relative(tw);
        return true;
    case RENAMING_FILE:
    case MOVING_FILE:
        step_renaming(tw);
        return true;
    case MAKING_DIR:
        step_making_dir(tw);
        return true;
    case QUOTE_CMD:
        step_quote_cmd(tw);
        return true;
    case SITE_INDEX_CMD:
        step_site_index(tw);
        return true;
    case SETTING_PERMS:
        step_setting_perms(tw);
        return true;
    // False means the state belongs to another family and nothing was run, so a caller can offer
    // it elsewhere.
    default:
        return false;
    }
}

// Separates a refused request from other errors, for which the answer is false.
// SFTP_NOT_A_FOLDER_ERR counts as a refusal only when the caller asks for it through
// not_a_folder_counts.
bool is_server_refusal(DomainError error, bool not_a_folder_counts)
{
    using namespace ftp_errors;
    if (error == kUnexpectedReply || error == kNoSuchItem || error == kPermissionDenied || error == kCommandRefused)
        return true;
    // A failure status is the server's answer about this folder; the
    // session that carried it still works.
    if (error == SFTP_BAD_REPLY_ERR || error == SFTP_NO_SUCH_FILE_ERR || error == SFTP_PERMISSION_DENIED_ERR ||
        error == SFTP_FAILURE_ERR)
        return true;
    return not_a_folder_counts && error == SFTP_NOT_A_FOLDER_ERR;
}

DomainError check_name_for_server(TransferWindow* tw, const char* name)
{
    // SFTP carries names as counted bytes; only FTP's command line ends at
    // a line break, where the rest would be read as a second command.
    if (tw->connection_type == authCode_SSH) return {};
    // On a connection other than SSH, "a\nb" gives kCommandRefused, which is_server_refusal
    // accepts: a name stopped here is handled like one the server turned down.
    if (std::strpbrk(name, "\r\n") != nullptr) return ftp_errors::kCommandRefused;
    return {};
}

std::string server_message(TransferWindow* tw)
{
    return tw->protocol ? tw->protocol->ftp_server_message() : std::string();
}
