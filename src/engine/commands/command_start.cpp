/*
 * Takes a command with its names, files and location and brings the window to the first state of
 * that command. run_command stores everything in the window's record, then starts at once, changes
 * folder or connects, depending on the connection and current folder. In the last two cases the
 * command waits in cur_cmd until do_command_now is called. That function clears what the previous
 * command left, lets StartCommand choose the state, and moves cur_cmd to last_cmd. Failures come
 * back as a status, and a refused start also returns the window to idle.
 */
#include "engine/commands/command_start.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_notifications.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/command_steps.h"
#include "engine/commands/commands.h"
#include "engine/connect/connect.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/disconnect.h"
#include "engine/window/engine_clock.h"
#include "engine/window/idle.h"
#include "engine/browse/navigation_steps.h"
#include "engine/files/file_transfer_common.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "prefs/preferences_table.h"

#include <boost/format.hpp>

#include <cstring>

using namespace WindowState;

namespace {

// The Mac OS parameter error, returned here for a request that cannot be carried out as given.
constexpr int32_t kParamErr = -50;

// Text fields of the record hold whole values only: a host, user, password
// or path that does not fit is refused rather than cut.
template <size_t N>
bool FitsField(const char (&)[N], const std::string& text)
{
    // N counts the terminating zero, so a 64-byte field takes at most 63 bytes. A zero byte inside
    // the text would end the stored value early and is refused too.
    return text.size() < N && text.find('\0') == std::string::npos;
}

std::string Describe(const char* key, const char* comment, const char* first = nullptr, const char* second = nullptr)
{
    boost::format text(LocalizedString(key, comment));
    // Without this, boost::format throws when the number of arguments and placeholders differ, as
    // with a translated text that lacks %1%.
    text.exceptions(boost::io::no_error_bits);
    if (first != nullptr) text % first;
    if (second != nullptr) text % second;
    return text.str();
}

// Removes the first name into cur_name; an empty list leaves cur_name.
bool TakeFirstName(TransferWindow* tw)
{
    // Positions in a name list start at 1. The name leaves the list, so what remains there is the
    // work still to do.
    return tw->namelist && tw->namelist->Remove(1, &tw->cur_name);
}

bool ExactlyOneName(TransferWindow* tw, CodedFFname& entry)
{
    return tw->namelist && tw->namelist->Count() == 1 && tw->namelist->Get(1, entry);
}

void CopyDownloadFlags(TransferWindow* tw)
{
    // All five switches are written, also when off, so a mirror or destructive setting of an
    // earlier command cannot carry over.
    const uint64_t flags = tw->cmd_flags;
    tw->mirror_xfer = (flags & cmd_flag::download_mirror) != 0;
    tw->delete_strays = (flags & cmd_flag::download_destructive) != 0;
    tw->double_click_dnld = (flags & cmd_flag::double_click_dnld) != 0;
    tw->get_dnld = (flags & cmd_flag::get_dnld) != 0;
    tw->gurl_dnld = (flags & cmd_flag::gurl_dnld) != 0;
}

void DescribeOneOrMany(TransferWindow* tw, const char* oneKey, const char* oneComment, const char* manyKey,
                       const char* manyComment)
{
    CodedFFname entry;
    // One name "a.txt" gives a text with that name in it; none, or two and more, gives the general
    // text.
    if (ExactlyOneName(tw, entry)) {
        set_command_failure_description(tw, Describe(oneKey, oneComment, entry.name));
    } else {
        set_command_failure_description(tw, Describe(manyKey, manyComment));
    }
}

// Commands on one named item: the first name becomes cur_name, names the
// failure description and the command enters its state.
int32_t StartOnFirstName(TransferWindow* tw, const char* key, const char* comment, int16_t state)
{
    TakeFirstName(tw);
    set_command_failure_description(tw, Describe(key, comment, tw->cur_name.name));
    set_state(tw, state);
    return 0;
}

// Raw commands and searches carry their text as the first name.
int32_t StartTextCommand(TransferWindow* tw, const char* key, const char* comment, int16_t state)
{
    // Connection type 3 does not take such text; it is refused before the name is removed or the
    // state changes.
    if (tw->connection_type == 3) return kParamErr;
    return StartOnFirstName(tw, key, comment, state);
}

int32_t StartRenameOrMove(TransferWindow* tw, bool move)
{
    // The pair must be taken before the state is set, since the rename and move states work on
    // what was taken. False means that no pair is left.
    if (take_next_rename_pair(tw, move)) {
        set_state(tw, move ? MOVING_FILE : RENAMING_FILE);
        return 0;
    }
    // Nothing left to rename: the command ends here, successfully.
    tw->last_cmd = tw->cur_cmd;
    tw->cur_cmd = 0;
    go_idle(tw, true);
    // Called after the command is cleared and the window is idle, so the continuation does not
    // find this command still running.
    run_success_continuation(tw);
    return 0;
}

int32_t StartGet(TransferWindow* tw)
{
    // Must come before the mirror test below, which reads a field that this call sets.
    CopyDownloadFlags(tw);
    if (tw->mirror_xfer) {
        set_command_failure_description(tw, Describe("Ludra could not mirror the specified remote folder to your Mac",
                                                     "Mirror download command failure description"));
    } else {
        DescribeOneOrMany(tw, "Ludra could not get \"%1%\"", "Get one item command failure description; %1% = item name",
                          "Ludra could not get the specified items", "Get multiple items command failure description");
    }
    if (tw->is_preflight) TransferStatusUI::BeginBatch(tw);
    // A folder left from the last download would otherwise pass the test below and suppress the
    // sheet.
    tw->local_folder.clear();
    // The folder comes from the first of three places: the first local file given, the download
    // folder setting, or the sheet. With the ask flag the first two are passed over.
    const bool ask = (tw->cmd_flags & cmd_flag::ask_download_folder) != 0;
    if (!ask && !tw->local_files.empty()) {
        tw->local_folder = tw->local_files.front();
    } else if (!ask) {
        bool missing = false;
        if (const auto folder = download_folder_setting(&missing)) {
            tw->local_folder = *folder;
        } else if (missing) {
            // The error does not end the command: local_folder stays empty, so the sheet below
            // still lets the user pick a folder.
            ReportCommandError(tw, 0,
                               LocalizedString("Error: Your download folder could not be found. You can set a new "
                                               "download folder in the Download pane of the Ludra Preferences.",
                                               "Download folder not found error message"));
        }
    }
    if (!ask && !tw->local_folder.empty()) {
        // The walk begins at level 0 with the chosen names as its listing. The list is shared with
        // namelist, not copied.
        tw->dir_stack_top = 0;
        tw->dir_stack[0].path = tw->work_dir;
        tw->dir_stack[0].list = tw->namelist;
        set_state(tw, RGET_START);
        return 0;
    }
    const bool several = tw->namelist && tw->namelist->Count() >= 2;
    notify_attention(tw);
    ChooseLocalFolderSheet(tw,
                           several ? LocalizedString("Save the downloaded items in:",
                                                     "Choose download folder navigation services sheet for multiple "
                                                     "items: prompt text")
                                   : LocalizedString("Save the downloaded item in:",
                                                     "Choose download folder navigation services sheet for one item: "
                                                     "prompt text"),
                           LocalizedString("Save", "Download folder prompt button title"));
    // The download does not start here; the window stays in this state while the folder is being
    // chosen.
    set_state(tw, GET_NO_CHNG_DIR_ASK_FOLDER);
    return 0;
}

int32_t StartSetEncryption(TransferWindow* tw)
{
    // For this command the whole option word is the wanted setting: 0 turns protection off, any
    // other value turns it on.
    const bool wanted = tw->cmd_flags != 0;
    set_command_failure_description(tw, wanted ? Describe("Ludra could not enable encryption",
                                                          "Encryption on command failure description")
                                               : Describe("Ludra could not disable encryption",
                                                          "Encryption off command failure description"));
    // Nothing to switch: the channel is already as wanted, or the connection is of type 3. The
    // command ends at once with status 0 and sends nothing.
    if (tw->connection_type == 3 || IsDataChannelProtected(tw) == wanted) {
        tw->cur_cmd = 0;
        go_idle(tw, false);
        return 0;
    }
    set_state(tw, wanted ? ENABLING_ENCRYPTION : DISABLING_ENCRYPTION);
    return 0;
}

// The command's own preparation and first state.
int32_t StartCommand(TransferWindow* tw)
{
    // Each case prepares its fields and sets a state, or returns an error with which
    // do_command_now ends the command. The helpers called here rely on cur_cmd still being set.
    switch (tw->cur_cmd) {
    case cmd_Refresh:
        set_state(tw, GETTING_WD);
        return 0;
    case cmd_ParentFolder:
        set_command_failure_description(tw, Describe("Ludra could not open the parent folder",
                                                     "Change to parent folder command failure description"));
        set_state(tw, CHANGING_DIR_UP);
        return 0;
    case cmd_ChangeFolder:
        TakeFirstName(tw);
        set_command_failure_description(tw, Describe("Ludra could not open the folder \"%1%\"",
                                                     "Change folder command failure description; %1% = folder name",
                                                     tw->cur_name.name));
        // With no name the command just asks for the current folder. This is how opening an
        // address ends when its folder has already been reached.
        set_state(tw, tw->cur_name.name[0] != '\0' ? CHANGING_DIR : GETTING_WD);
        return 0;
    case cmd_OpenOrGet:
        CopyDownloadFlags(tw);
        TakeFirstName(tw);
        set_command_failure_description(tw, Describe("Ludra could not open or get \"%1%\"",
                                                     "Change folder or get command failure description; %1% = item name",
                                                     tw->cur_name.name));
        // Not knowing whether the name is a folder or a file, the command tries to enter it first.
        set_state(tw, tw->cur_name.name[0] != '\0' ? GET_CHGING_DIR : GETTING_WD);
        return 0;
    case cmd_Get:
        return StartGet(tw);
    case cmd_View: {
        TakeFirstName(tw);
        set_command_failure_description(
            tw, Describe("Ludra could not view \"%1%\"", "View command failure description; %1% = item name",
                         tw->cur_name.name));
        const uint64_t flags = tw->cmd_flags;
        const bool quickLook = (flags & cmd_flag::no_quick_look) == 0;
        // Without no_quick_look this is always true. With it, view_quick_look still leads to
        // EDIT_START, and view_quick_look_media does so for media names only; no_quick_look alone
        // gives VIEW_FILE_START. The name is examined only when the other two tests fail.
        const bool edit = quickLook || (flags & cmd_flag::view_quick_look) != 0 ||
                          ((flags & cmd_flag::view_quick_look_media) != 0 && GetCommandSteps().is_media_name(tw, tw->cur_name.name));
        set_state(tw, edit ? EDIT_START : VIEW_FILE_START);
        return 0;
    }
    case cmd_Put:
    case cmd_PutAs:
        // An upload needs at least one local file; refused here, the upload step can rely on a
        // list that is not empty.
        if (tw->local_files.empty()) return kParamErr;
        return GetCommandSteps().start_upload_command(tw);
    case cmd_ViewFileList:
        return GetCommandSteps().start_verbose_list_command(tw);
    case cmd_ResumeGet:
        if (tw->local_files.empty()) return kParamErr;
        return GetCommandSteps().start_resume_command(tw);
    case cmd_Rename:
        return StartRenameOrMove(tw, false);
    case cmd_Move:
        return StartRenameOrMove(tw, true);
    case cmd_Delete:
        start_dir_stack(tw);
        // The cached listing would still show the deleted items, so it is dropped before the first
        // deletion.
        ForgetCachedFileList(tw->hostname, tw->username, tw->work_dir);
        DescribeOneOrMany(tw, "Ludra could not delete \"%1%\"",
                          "Delete one item command failure description; %1% = item name",
                          "Ludra could not delete the specified items",
                          "Delete multiple items command failure description");
        set_state(tw, RDEL_START);
        return 0;
    case cmd_MakeFolder:
        return StartOnFirstName(tw, "Ludra could not create the new folder \"%1%\"",
                                "Make directory command failure description; %1% = item name", MAKING_DIR);
    case cmd_SendCommand:
        return StartTextCommand(tw, "Ludra could not send the command \"%1%\"",
                                "Send FTP command command failure description; %1% = command text", QUOTE_CMD);
    case cmd_Search:
        return StartTextCommand(tw, "Ludra could not search for \"%1%\"",
                                "Search command failure description; %1% = search text", SITE_INDEX_CMD);
    case cmd_Edit:
        return StartOnFirstName(tw, "Ludra could not edit \"%1%\"",
                                "Edit command failure description; %1% = item name", EDIT_START);
    case cmd_SetEncryption:
        return StartSetEncryption(tw);
    case cmd_GetInfo:
        start_dir_stack(tw);
        // The totals belong to one request and start from zero, or the next result would include
        // the previous one.
        tw->info_file_count = 0;
        tw->info_folder_count = 0;
        tw->info_total_size = 0;
        // A separate copy, so changes to namelist during the walk leave the requested items
        // intact. A missing list becomes an empty one.
        tw->info_list = std::make_shared<CodedFFnameList>(tw->namelist ? *tw->namelist : CodedFFnameList());
        DescribeOneOrMany(tw, "Ludra could not get info for \"%1%\"",
                          "Get Info for one item command failure description; %1% = item name",
                          "Ludra could not get info for the specified items",
                          "Get Info for multiple items command failure description");
        set_state(tw, RINFO_START);
        return 0;
    case cmd_TransferGet:
    case cmd_TransferPut: {
        // The destination takes no names: its stack's base listing is the
        // listing of its folder, which a mirror compares with.
        if (tw->cur_cmd == cmd_TransferPut) tw->namelist = std::make_shared<CodedFFnameList>();
        start_dir_stack(tw);
        // Overrides the value do_command_now took from the preference: a transfer between servers
        // makes no preflight pass.
        tw->is_preflight = false;
        CopyDownloadFlags(tw);
        const bool get = tw->cur_cmd == cmd_TransferGet;
        // A plain transfer waits in XFER_GET_SYNC_WAIT and notes here the state to follow; a
        // mirror enters XFER_GET_START directly.
        if (get && !tw->mirror_xfer) tw->partner_next_state = XFER_GET_START;
        if (!get) {
            tw->store_unique = false;
            tw->resume_upload = false;
        }
        set_command_failure_description(
            tw, tw->mirror_xfer ? Describe("Ludra could not mirror between servers",
                                           "Mirror transfer command failure description")
                                : Describe("Ludra could not transfer the specified items between servers",
                                           "Server-to-server transfer command failure description"));
        if (get) {
            set_state(tw, tw->mirror_xfer ? XFER_GET_START : XFER_GET_SYNC_WAIT);
        } else {
            // The receiving side of a mirror first needs its own listing to compare with; for a
            // plain transfer it just waits.
            set_state(tw, tw->mirror_xfer ? XFER_PUT_GET_LIST : XFER_PUT_WAITING);
        }
        return 0;
    }
    case cmd_SetPermissions:
        return StartOnFirstName(tw, "Ludra could not set permissions for \"%1%\"",
                                "Set permissions command failure description; %1% = item name", SETTING_PERMS);
    default:
        return kParamErr;
    }
}

// A double-click download of files that all open for editing runs as the
// edit command.
void MakeEditableDownloadAnEdit(TransferWindow* tw)
{
    if (tw->cur_cmd != cmd_Get || (tw->cmd_flags & cmd_flag::double_click_dnld) == 0 || !tw->namelist ||
        tw->namelist->Count() == 0) {
        return;
    }
    try {
        // A single name that does not open for editing keeps the whole command a download: with
        // three files and the last one a picture without an editor, nothing changes. The command
        // is altered only after the loop.
        for (int index = 1; index <= tw->namelist->Count(); ++index) {
            CodedFFname entry;
            tw->namelist->Get(index, entry);
            if (!GetCommandSteps().name_opens_for_editing(tw, entry.name)) return;
        }
        tw->cur_cmd = cmd_Edit;
        tw->cmd_flags |= cmd_flag::edit_with_type_editor;
    } catch (...) {
        // An error while examining the names is logged and the command goes on as the download it
        // was.
        LogCurrentException();
    }
}

int32_t ConnectForCommand(TransferWindow* tw, const RemoteItemSpec& spec, const std::string& password,
                          bool copyPassword, bool askFirst)
{
    // Every value is measured before the first one is written, so a refusal leaves the record's
    // host, user, password and path as they were. The password must fit even when it will not be
    // copied.
    if (!FitsField(tw->hostname, spec.GetHost()) || !FitsField(tw->username, spec.GetUser()) ||
        !FitsField(tw->password, password) || !FitsField(tw->initial_path, spec.GetPath())) {
        return kParamErr;
    }
    SetTextField(tw->hostname, spec.GetHost());
    tw->port_number = spec.GetPort();
    SetTextField(tw->username, spec.GetUser());
    // When false, the password already in the record stays in use.
    if (copyPassword) SetTextField(tw->password, password);
    tw->sent_saved_password = false;
    SetTextField(tw->initial_path, spec.GetPath());
    // Comes after the fields are filled in, because the protocol is created for the host and port
    // they now hold.
    const int32_t status = create_protocol(tw);
    if (status != 0) {
        if (IsTransferWindowOpen(tw)) CloseTransferWindow(tw);
        return status;
    }
    if (askFirst) {
        ask_login_password(tw, *spec.GetProtocol(), tw->hostname, tw->port_number, tw->username, password);
        // The connection waits for the answer to the password sheet; the other branch starts
        // connecting right away.
        set_state(tw, CONNECTING_ASK_PASS_FIRST);
    } else {
        set_state(tw, CONNECTING);
    }
    return 0;
}

int32_t ChangeFolderForCommand(TransferWindow* tw, const RemoteItemSpec& spec)
{
    tprintf("work_dir_valid: %d work_dir: %s item.GetPath(): %s\n", int(tw->work_dir_valid), tw->work_dir,
            spec.GetPath().c_str());
    // The path travels in the name field of an entry, so it must leave one byte for the
    // terminating zero.
    if (spec.GetPath().size() >= kCodedNameSize) return kParamErr;
    tw->cur_name = CodedFFname();
    tw->cur_name.code = FOLDER_FF_CODE;
    SetTextField(tw->cur_name.name, spec.GetPath());
    // The plain folder change is used only when the current folder is known and is the home
    // folder; in other cases, also with an unknown folder, the home-relative state is taken. The
    // command itself stays in cur_cmd meanwhile.
    const bool fromHome = tw->work_dir_valid && std::strcmp(tw->work_dir, tw->home_dir) == 0;
    set_state(tw, fromHome ? CHANGING_DIR : CHANGING_DIR_HOMEREL);
    return 0;
}

}  // namespace

void set_command_failure_description(TransferWindow* tw, const std::string& text)
{
    // The first text belongs to the command as a whole; the second is the current description and
    // starts out the same.
    tw->command_failure_description = text;
    tw->failure_description = text;
}

void reset_command_failure_description(TransferWindow* tw)
{
    set_command_failure_description(
        tw, LocalizedString("The action could not be completed",
                            "Default failure description, used when no more specific description is available"));
}

int32_t run_command(int32_t command, TransferWindow* tw, const CodedFFnameList* names,
                    const std::vector<std::filesystem::path>* files, uint64_t flags,
                    std::shared_ptr<const Utilities::ApplicationRef> application, bool from_event,
                    std::function<void(TransferWindow*)> success, std::function<void(TransferWindow*)> failure,
                    const RemoteItemSpecPtr& spec)
{
    try {
        // Tested before anything else, so a call without a location leaves the window and its
        // record unchanged.
        if (!spec) return kParamErr;
        if ((flags & cmd_flag::leave_window) == 0) {
            if ((flags & cmd_flag::activate_application) != 0) {
                BringTransferWindowToFront(tw);
            } else {
                ShowTransferWindow(tw);
            }
        }
        // Stored before any step that can end the command, so that its outcome reaches these
        // continuations and not those of the previous command.
        tw->mAnnex->success_continuation = std::move(success);
        tw->mAnnex->failure_continuation = std::move(failure);
        tw->mAnnex->application = std::move(application);

        std::string password = spec->GetPassword().value_or("");
        bool askFirst = false;
        // Read before disconnect_window below: a window that was busy with a connection still
        // counts as connected when the password is decided.
        const bool notConnected = tw->ludra_state == NOT_CONNECTED;
        // "user@host" and "user:@host" give no password: it comes from the
        // keychain or from the user, as when the address is typed.
        if (notConnected && !spec->GetUser().empty() && password.empty() && !spec->IsAnonymousFTP() &&
            tw->connection_type != 1 && tw->connection_type != 2) {
            if (auto found = FindKeychainPassword(*spec)) {
                password = *found;
            } else {
                askFirst = tw->connection_type != 3;
            }
        }
        // A connected window given an address without a password keeps the one it has; a new
        // connection takes the value even when empty, so no old password remains.
        const bool copyPassword = notConnected || !password.empty();

        // A window in the middle of other work is stopped first. This has to precede the
        // assignments below, which replace the names, files and command that work was using.
        if (tw->ludra_state != IDLE_DISC && tw->ludra_state != IDLE) disconnect_window(tw, true, false, false);

        tw->mAnnex->refused_location.reset();
        // The window gets its own copies because the steps remove names as they go; null arguments
        // become empty lists.
        tw->namelist = std::make_shared<CodedFFnameList>(names != nullptr ? *names : CodedFFnameList());
        tw->local_files = files != nullptr ? *files : std::vector<std::filesystem::path>();
        tw->suspended_event = from_event ? SuspendCurrentAppleEvent(tw) : 0;
        // Set before the branches below: when a connection or folder change comes first, this is
        // what do_command_now later picks up.
        tw->cur_cmd = uint32_t(command);
        tw->cmd_flags = flags;
        tw->cmd_start_tick = EngineTickCount();

        if (ftp_idle(tw)) {
            // With the window in "/a", a command for "/a" starts now, while one for "/b" goes
            // through the folder change. An unknown current folder also takes the longer way.
            if (tw->work_dir_valid && PathsEqualExpanded(tw, tw->work_dir, spec->GetPath())) return do_command_now(tw);
            return ChangeFolderForCommand(tw, *spec);
        }
        return ConnectForCommand(tw, *spec, password, copyPassword, askFirst);
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}

int32_t do_command_now(TransferWindow* tw)
{
    int32_t status = 0;
    try {
        // These resets clear what the last command's walk, transfers and results left in the
        // record; a new field of that kind needs its reset here, before StartCommand.
        tw->dir_stack_base = 0;
        reset_command_failure_description(tw);
        tw->mAnnex->downloaded_files.clear();
        tw->is_preflight = DisplayOverallProgress.Get();
        tw->did_preflight = false;
        tw->missing_local_depth = 0;
        tw->existing_local_depth = 0;
        tw->mAnnex->transfer_queue.Clear();
        tw->mAnnex->mCurTransferSpec.reset();
        tw->mAnnex->info_items.clear();
        tw->walk_refused_entries = 0;
        tw->walk_long_paths.clear();
        tw->walk_long_path_skip_depth = 0;
        tw->walk_link_return = false;
        tw->walk_info_items_failed = false;
        // May turn a download into an edit, so it has to run before StartCommand looks at cur_cmd.
        MakeEditableDownloadAnEdit(tw);
        // The comparison is unsigned, so a negative command, stored as a very large number, is
        // refused as well.
        status = tw->cur_cmd > uint32_t(kLastCommand) ? kParamErr : StartCommand(tw);
    } catch (...) {
        status = OSStatusFromCurrentException();
    }
    try {
        ScopedErrorHandler handler(tw->error_handler);
        tw->last_cmd = tw->cur_cmd;
        // Cleared on success and failure alike: from here the state carries the command on, and
        // cur_cmd no longer marks one as waiting.
        tw->cur_cmd = 0;
        if (status != 0) {
            // The scripted request hears the refusal, not the idle window's success.
            if (tw->suspended_event != 0) GetCommandSteps().resume_apple_event(tw, DomainError::FromOSStatus(status));
            // Only a refused start goes idle here; after a good one this would discard the state
            // StartCommand has just set.
            go_idle(tw, false);
        }
    } catch (...) {
        // A failure in this closing part is logged only, so the caller still receives the status
        // of the start itself.
        LogCurrentException();
    }
    return status;
}
