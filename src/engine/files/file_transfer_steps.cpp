// The family of file transfer states: which step runs each state, and the
// starts of the upload, verbose-listing and resume commands.
#include "engine/files/file_transfer_steps.h"
#include "engine/files/name_file_types.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/text_encoding.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/poll_step.h"
#include "engine/browse/selection.h"
#include "engine/window/step_families.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "engine/files/window_transfer_data.h"
#include "model/remote_item_spec.h"
#include "prefs/preferences_table.h"
#include "system/file_ref.h"
#include "system/local_files.h"

#include <boost/format.hpp>

using namespace WindowState;

namespace {

// The three start functions below return this when the window's lists don't hold what the command
// needs. Those checks come before set_state, so a command refused this way leaves ludra_state as
// it was.
constexpr int32_t kParamErr = -50;

// Turns off the format errors because the text comes from a localization lookup: a string with
// more or fewer placeholders than arguments would otherwise throw. An empty name is never fed in,
// so any %1% left in the text comes out as nothing.
std::string Describe(const char* key, const char* comment, const std::string& name = std::string())
{
    boost::format text(LocalizedString(key, comment));
    text.exceptions(boost::io::no_error_bits);
    if (!name.empty()) text % name;
    return text.str();
}

// The last component of the path; empty for a path that ends in a separator, which DescribeUpload
// checks for.
std::string ItemName(const std::filesystem::path& file)
{
    return file.filename().string();
}

// The only two decoded values that last no longer than the start of the command;
// UnpackUploadOptions has the others written straight into the window.
struct UploadOptions {
    int16_t text_format = 0;
    int16_t binary_format = 0;
};

// Has to run before StartPut, StartPutAs and DescribeUpload, which read mirror_xfer and
// resume_upload from the window rather than from the result. The places point at the local
// options, so they are good only within this call.
UploadOptions UnpackUploadOptions(TransferWindow* tw)
{
    UploadOptions options;
    UploadArgPlaces places;
    places.text_format = &options.text_format;
    places.binary_format = &options.binary_format;
    places.store_unique = &tw->store_unique;
    places.mirror = &tw->mirror_xfer;
    places.delete_strays = &tw->delete_strays;
    places.remove_temp_folder = &tw->remove_temp_folder;
    places.parent_after_put = &tw->parent_after_put;
    places.resume_upload = &tw->resume_upload;
    places.quit_after_put = &tw->quit_after_put;
    decode_upload_args(tw, tw->cmd_flags, places);
    return options;
}

// Reads resume_upload, so the flags must be decoded by now. One file is named in the message and
// several share a general one; a single file with an empty name leaves the earlier description in
// place.
void DescribeUpload(TransferWindow* tw, const std::vector<std::filesystem::path>& files)
{
    if (files.size() == 1) {
        const std::string name = ItemName(files.front());
        if (name.empty()) return;
        set_command_failure_description(
            tw, tw->resume_upload ? Describe("Ludra could not resume uploading \"%1%\"",
                                             "Resume upload command failure description; %1% = item name", name)
                                  : Describe("Ludra could not put \"%1%\"",
                                             "Put command failure description; %1% = item name", name));
        return;
    }
    set_command_failure_description(
        tw, tw->resume_upload
                ? Describe("Ludra could not resume uploading the specified items", "Resume upload command failure description")
                : Describe("Ludra could not put the specified items", "Put command failure description"));
}

// Command 7: the chosen items, walked by the recursive upload.
int32_t StartPut(TransferWindow* tw, const UploadOptions& options)
{
    // Reads local_files, as DescribeUpload does below, so the list may be cleared only after both.
    window_init_upload(tw, tw->local_files, options.text_format, options.binary_format, upload_eol_style(tw),
                       GetServerType(tw));
    if (tw->mirror_xfer) {
        // The flag is true just for the enumeration and then goes back to the value it had, so a
        // start made while it was already set does not clear it. Results 0 and 1 both go on; any
        // other ends the start here, with local_files still filled and no state set.
        const bool polling = tw->polling;
        tw->polling = true;
        const int16_t result = window_enumerate_upload_items(tw);
        tw->polling = polling;
        if (result != 0 && result != 1) return result;
        set_command_failure_description(tw, Describe("Ludra could not mirror the local folder \"%1%\" to the server",
                                                     "Mirror upload command failure description; %1% = folder name",
                                                     tw->cur_name.name));
    } else {
        DescribeUpload(tw, tw->local_files);
    }
    tw->local_files.clear();
    // The walk starts in the window's folder: stack entry 0 holds it.
    if (tw->namelist) tw->namelist->RemoveAll();
    start_dir_stack(tw);
    if (tw->is_preflight) TransferStatusUI::BeginBatch(tw);
    // run_file_transfer_state claims neither of these states, so the walk's own steps run first;
    // the files come back to this family at RPUT_SETTING_UP.
    set_state(tw, tw->mirror_xfer ? RPUT_GET_LIST : RPUT_START);
    return 0;
}

// Command 8: one local file under the name the user gave.
int32_t StartPutAs(TransferWindow* tw, const UploadOptions& options)
{
    if (!tw->namelist || tw->namelist->Count() == 0) return kParamErr;
    // Several items need an archive format, and none is available.
    if (tw->local_files.size() != 1) return kParamErr;
    // A copy, not a reference: the list it comes from is cleared below while the path is still
    // needed.
    const std::filesystem::path file = tw->local_files.front();
    // Positions in the list count from 1. The name is taken only after both checks, so a refused
    // command leaves it on the list.
    tw->namelist->Remove(1, &tw->cur_name);
    DescribeUpload(tw, tw->local_files);
    // The local file's name decides between text and binary, not the remote name now in cur_name:
    // a file put under another extension keeps the format of its own.
    const int16_t format = IsTextName(ItemName(file)) ? options.text_format : options.binary_format;
    window_uploader(tw);
    if (const int16_t status = begin_window_upload(tw, format, file); status != 0) return status;
    // The date is optional: if it can't be read, the error is logged and the upload goes on with
    // ldate as it was.
    try {
        tw->cur_name.ldate = getContentModTime(Utilities::FileRef(file.string(), false));
    } catch (...) {
        LogCurrentException();
    }
    // Holds the path of the file itself here, not of a folder.
    tw->temp_folder = file;
    tw->local_files.clear();
    // Can only switch macbin_xfer off: it stays on when it was already on, the transfer is binary
    // and the server supports it.
    tw->macbin_xfer = tw->macbin_xfer && tw->binary_xfer && ServerSupportsMacBinary(tw);
    set_state(tw, PUT_SETTING_UP);
    return 0;
}

// True for LIST or NLST in any case, alone or followed by white space. "list -al" passes, since
// its head becomes "LIST" and text[4] is a space; "LISTING" fails on the 'I' at text[4]. The casts
// to unsigned char matter because toupper and isspace are undefined for negative values, which
// bytes beyond ASCII can be.
bool IsListingCommand(const std::string& text)
{
    if (text.size() < 4) return false;
    std::string head = text.substr(0, 4);
    for (char& c : head) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (head != "LIST" && head != "NLST") return false;
    return text.size() == 4 || std::isspace(static_cast<unsigned char>(text[4]));
}

bool run_file_transfer_state(TransferWindow* tw, bool onlyClaim);

}  // namespace

// False means that the state belongs to another family. True means that it is claimed here, even
// when no step ran for lack of a connection.
bool run_file_transfer_step(TransferWindow* tw)
{
    if (!tw->protocol) {
        // Every step here talks to the server; without a connection the
        // state waits for whatever ends it (a stop or a new command).
        if (!run_file_transfer_state(tw, true)) return false;
        clear_poll_again(tw);
        return true;
    }
    return run_file_transfer_state(tw, false);
}

namespace {

// With onlyClaim it answers whether the state is one of this family and runs nothing. The two
// switches must list the same states: one added only to the second would go unclaimed while there
// is no connection.
bool run_file_transfer_state(TransferWindow* tw, bool onlyClaim)
{
    if (onlyClaim) {
        switch (tw->ludra_state) {
        case GET_NO_CHNG_DIR: case EDIT_START: case RGET_FILE_START: case GET_NO_CHNG_DIR_RETRY:
        case EDIT_START_RETRY: case RGET_FILE_START_RETRY: case GET_RETRIEVING: case EDIT_RETRIEVING:
        case RGET_RETRIEVING: case RESTART_RETRIEVING: case GET_CANCELING: case EDIT_CANCELING:
        case RGET_CANCELING: case RESTART_START: case RETRY_RETRIEVING_START: case PUT_SETTING_UP: case RPUT_SETTING_UP: case PUT_SENDING:
        case RPUT_SENDING: case PUT_CLOSING: case RPUT_CLOSING: case VIEW_FILE_START: case VIEW_FILE_RETRIEVING:
        case VIEW_GETTING_LIST:
            return true;
        default:
            return false;
        }
    }
    switch (tw->ludra_state) {
    case GET_NO_CHNG_DIR:
    case EDIT_START:
    case RGET_FILE_START:
    case GET_NO_CHNG_DIR_RETRY:
    case EDIT_START_RETRY:
    case RGET_FILE_START_RETRY:
        step_download_file_start(tw);
        return true;
    case GET_RETRIEVING:
    case EDIT_RETRIEVING:
    case RGET_RETRIEVING:
    case RESTART_RETRIEVING:
        step_download_retrieving(tw);
        return true;
    case GET_CANCELING:
    case EDIT_CANCELING:
    case RGET_CANCELING:
        step_download_canceling(tw);
        return true;
    case RESTART_START:
        step_restart_start(tw);
        return true;
    case RETRY_RETRIEVING_START:
        step_retry_retrieving_start(tw);
        return true;
    case PUT_SETTING_UP:
    case RPUT_SETTING_UP:
        step_upload_setting_up(tw);
        return true;
    case PUT_SENDING:
    case RPUT_SENDING:
        step_upload_sending(tw);
        return true;
    case PUT_CLOSING:
    case RPUT_CLOSING:
        step_upload_closing(tw);
        return true;
    case VIEW_FILE_START:
        step_view_file_start(tw);
        return true;
    case VIEW_FILE_RETRIEVING:
        step_view_file_retrieving(tw);
        return true;
    case VIEW_GETTING_LIST:
        step_view_getting_list(tw);
        return true;
    default:
        return false;
    }
}

}  // namespace

// The check for an empty list lets both starts call front() safely. The options are unpacked
// before the branch because either start relies on the window fields this fills.
int32_t start_upload_command(TransferWindow* tw)
{
    if (tw->local_files.empty()) return kParamErr;
    const UploadOptions options = UnpackUploadOptions(tw);
    return tw->cur_cmd == uint32_t(cmd_PutAs) ? StartPutAs(tw, options) : StartPut(tw, options);
}

int32_t start_verbose_list_command(TransferWindow* tw)
{
    set_command_failure_description(
        tw, Describe("Ludra could not view the verbose file list", "View file list command failure description"));
    boost::format title(LocalizedString("%1% -- %2% file list", "Verbose file list window title; %1% = host, %2% = folder"));
    title.exceptions(boost::io::no_error_bits);
    // An empty work_dir is shown as "/", so the title still names a folder.
    title % tw->hostname % (tw->work_dir[0] != '\0' ? tw->work_dir : "/");
    // Emptied first, so that a window left from an earlier listing can't pass the check below when
    // Create makes none.
    tw->view_window = TextWindowRef();
    TextWindowRef::Create(tw->view_window);
    if (!tw->view_window) return -108;  // memFullErr: no window could be made
    SetWindowThingTitle(tw->view_window, title.str());
    tw->view_window_valid = true;

    CodedFFname first;
    std::string command;
    // Remove takes the first name off the list even when it turns out not to be a listing command;
    // the default command is then used in its place.
    if (tw->namelist && tw->namelist->Remove(1, &first) && IsListingCommand(first.name)) {
        command = first.name;
    } else {
        const int32_t type = GetServerType(tw);
        // The long form needs both a server type of 1 or 11 and the preference; otherwise it is
        // plain LIST.
        command = (type == 1 || type == 11) && UnixListDashAL.Get() ? "LIST -al" : "LIST";
    }
    // The command travels to the listing step as the name of cur_name, which is made anew so that
    // nothing of the previous item stays in it.
    tw->cur_name = CodedFFname();
    tw->cur_name.SetName(command.c_str());
    set_state(tw, VIEW_GETTING_LIST);
    return 0;
}

int32_t start_resume_command(TransferWindow* tw)
{
    if (tw->local_files.empty()) return kParamErr;
    if (!take_resume_point(tw, tw->local_files.front())) return kParamErr;
    CodedFFname first;
    // Get leaves the name on the list, unlike the Remove calls above. Without a name the resume
    // still starts, only with no description set here.
    if (tw->namelist && tw->namelist->Get(1, first)) {
        set_command_failure_description(tw, Describe("Ludra could not resume getting \"%1%\"",
                                                     "Resume get command failure description; %1% = item name",
                                                     first.name));
    }
    set_state(tw, RESTART_START);
    return 0;
}

// Judged by the name alone; the window is not used.
bool name_opens_for_editing(TransferWindow*, const std::string& name)
{
    return TransferActionOfName(name) == AbstractType::transferAction_Edit;
}

// Takes a URL or a bare name: when FromURL gives no address, the whole text is judged as the name.
// Text names and names not sent in binary are ruled out before the kind is looked up, and an
// exception on the way is logged and counts as not media.
bool is_media_name(TransferWindow*, const std::string& text)
{
    try {
        std::string name = text;
        if (const RemoteItemSpecPtr address =
                RemoteItemSpec::FromURL(text, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {})) {
            name = address->GetName();
        }
        // Filled in only because the call requires it; the answer doesn't depend on it.
        bool binHex = false;
        if (IsTextName(name) || !NameTransfersInBinary(name, binHex)) return false;
        const std::string kind = MediaKindOfName(name);
        return kind == "public.audio" || kind == "public.video" || kind == "public.image";
    } catch (...) {
        LogCurrentException();
        return false;
    }
}
