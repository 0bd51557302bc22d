#include "engine/files/local_folder_answers.h"

#include "core/exception_logging.h"
#include "engine/window/command_done.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/idle.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "system/file_ref.h"

void start_recursive_get(TransferWindow* tw)
{
    tw->dir_stack_top = 0;
    tw->dir_stack[0].path = std::string(tw->work_dir);
    tw->dir_stack[0].list = tw->namelist;
    set_state(tw, WindowState::RGET_START);
}

void download_folder_chosen(TransferWindow* tw, const std::filesystem::path& folder)
{
    using namespace WindowState;
    tw->local_folder = folder;
    // A download of one item already taken off the list (an open-or-get
    // whose item could not be entered as a folder) asked where to go: the
    // item goes back on the list as the file it was found to be, or the get
    // below would find nothing to download.
    const bool itemTaken = tw->ludra_state == GET_NO_CHNG_DIR_ASK_FOLDER &&
                           (tw->last_state == GET_NO_CHNG_DIR || tw->last_state == GET_NO_CHNG_DIR_RETRY) &&
                           tw->cur_name.name[0] != '\0';
    if (itemTaken) {
        CodedFFname item = tw->cur_name;
        if (item.code == UNKNOWN_FF_CODE) item.code = DOC_FF_CODE;
        if (!tw->namelist) tw->namelist = std::make_shared<CodedFFnameList>();
        tw->namelist->Insert(1, item);
    }
    start_recursive_get(tw);
}

void download_folder_cancelled(TransferWindow* tw)
{
    go_idle(tw, false);
}

void create_dir(TransferWindow* tw, const std::filesystem::path& parent, const std::string& name)
{
    try {
        const Utilities::FileRef made = Utilities::FileRef(parent.string(), false).CreateFolder(name);
        tw->local_folder = made.GetPath();
        set_state(tw, WindowState::RGET_GET_LIST);
    } catch (...) {
        const DomainError error = DomainErrorFromCurrentException();
        command_done(tw, error, nullptr, false, false);
        log_step_failure("create_dir", error, tw->ludra_state);
        clear_dir_stack(tw);
        set_state(tw, WindowState::GETTING_WD);
        throw;
    }
}

void create_dir_cancelled(TransferWindow* tw)
{
    clear_dir_stack(tw);
    set_state(tw, WindowState::GETTING_WD);
}
