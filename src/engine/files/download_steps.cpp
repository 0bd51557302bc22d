// Downloading one file: the file start, the retrieving step that takes one
// chunk per poll, the abort after a refused decoding and the restart of a
// download recorded as interrupted.
#include "engine/files/file_transfer_steps.h"
#include "engine/files/name_file_types.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_alerts.h"
#include "core/services_notifications.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/commands/commands.h"
#include "engine/window/disconnect.h"
#include "engine/window/engine_clock.h"
#include "engine/files/file_transfer_common.h"
#include "engine/window/idle.h"
#include "engine/window/poll_step.h"
#include "engine/connect/retry.h"
#include "engine/documents/apple_event_replies.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/step_families.h"
#include "engine/window/stop.h"
#include "engine/services/transfer_data_services.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "engine/files/window_transfer_data.h"
#include "prefs/preferences_table.h"
#include "system/alias.h"
#include "system/transfer_names.h"
#include "system/transfer_temporary_folder.h"
#include "types/standard_types.h"

#include <cctype>
#include <cstring>
#include <optional>

using namespace WindowState;

namespace {

constexpr int32_t kServerTypeMachTen = 9;    // "UNIX Type: L8 MAC-OS MachTen"
constexpr int32_t kServerTypeWindowsNT = 11;  // "Windows_NT"
constexpr uint32_t kResumeRecordTicks = 3600;  // the record of a running download is refreshed once a minute
// A new download's first record waits this long (a second): a file that
// arrives whole sooner is not worth a record written and removed again.
constexpr uint32_t kFirstResumeRecordTicks = 60;
// Replaces the in-progress result once the stall limit has passed, so that a stall takes the same
// retry and failure path as an error from the server.
const DomainError kStalled = DomainError::FromOSStatus(-30036);

// The kind of download decides how the transfer mode is chosen, which folder receives the file and
// which retrieving state follows.
enum class EKind { get, edit, recursive, restart };

// A state outside the listed groups counts as a plain get, so a new edit, recursive or restart
// state has to be added here or it will run as one.
EKind KindOf(int state)
{
    switch (state) {
    case EDIT_START:
    case EDIT_START_RETRY:
    case EDIT_RETRIEVING:
    case EDIT_CANCELING:
        return EKind::edit;
    case RGET_FILE_START:
    case RGET_FILE_START_RETRY:
    case RGET_RETRIEVING:
    case RGET_CANCELING:
        return EKind::recursive;
    case RESTART_START:
    case RESTART_RETRIEVING:
        return EKind::restart;
    default:
        return EKind::get;
    }
}

// The counterpart of KindOf: KindOf of the state returned here gives the same kind back.
int16_t RetrievingState(EKind kind)
{
    switch (kind) {
    case EKind::edit:
        return EDIT_RETRIEVING;
    case EKind::recursive:
        return RGET_RETRIEVING;
    case EKind::restart:
        return RESTART_RETRIEVING;
    default:
        return GET_RETRIEVING;
    }
}

bool UserStarted(const TransferWindow* tw)
{
    return tw->double_click_dnld || tw->get_dnld || tw->gurl_dnld;
}

// False in three cases: a mirror download, an edit name started by double click, and a
// save-and-open name with any of the user marks set. For example, an edit name with get_dnld alone
// still gives true, while a save-and-open name with get_dnld gives false.
bool DecodingDecision(TransferWindow* tw)
{
    if (tw->mirror_xfer) return false;
    const AbstractType::ETransferAction action = TransferActionOfName(tw->cur_name.name);
    if (action == AbstractType::transferAction_Edit && tw->double_click_dnld) return false;
    if (action == AbstractType::transferAction_SaveAndOpen && UserStarted(tw)) return false;
    return true;
}

// Step 3 of the file start; answers whether BinHex text is to be decoded.
bool ChooseTransferMode(TransferWindow* tw, EKind kind, bool decodeAppleSingle)
{
    const std::string name = tw->cur_name.name;
    bool binary = false;
    bool binhex = false;
    if (kind == EKind::edit) {
        // Viewing goes by the name alone; the command flags and the text mode preference count for
        // the other edit commands.
        if (tw->last_cmd == uint32_t(cmd_View)) {
            binary = !IsTextName(name);
        } else if ((tw->cmd_flags & 0x2) != 0) {
            binary = true;
        } else if ((tw->cmd_flags & 0x20) != 0 && !IsTextName(name)) {
            // Flag 0x20 asks for binary only where the name is not a text name; a text name with
            // this flag still goes on to the preference below.
            binary = true;
        } else {
            binary = !TextModeEditTransfers.Get() || tw->connection_type == 3;
        }
        tw->binary_xfer = binary;
    } else if (tw->download_mode == "Binary" || tw->download_mode == "Text") {
        // An explicit mode overrides the name, and the BinHex answer stays false.
        tw->binary_xfer = tw->download_mode == "Binary";
    } else {
        if (GetServerType(tw) == kServerTypeMachTen && decodeAppleSingle && std::strlen(tw->cur_name.name) <= 31) {
            binary = true;
            binhex = true;
        } else {
            binary = NameTransfersInBinary(name, binhex);
        }
        tw->binary_xfer = binary;
    }
    tw->macbin_xfer = false;
    return binhex;
}

// The caller must have set binary_xfer already, since the mode is read from the window. The byte
// counters are cleared here because the retrieving step adds each chunk to xfer_bytes.
void BeginDownload(TransferWindow* tw, bool binhex, const std::filesystem::path& folder, bool userStarted,
                   bool decode)
{
    DownloadStart start;
    start.name = tw->cur_name.name;
    start.binary = tw->binary_xfer;
    // BinHex is a text format, so a binary transfer drops the mark: binhex true with binary_xfer
    // true starts a plain binary download.
    start.binhex_text = binhex && !tw->binary_xfer;
    // A mirror replaces the local file whatever the overwrite preference says.
    start.overwrite = OverwriteFiles.Get() || tw->mirror_xfer;
    start.folder = folder;
    start.server_type = GetServerType(tw);
    start.user_started = userStarted;
    start.decode = decode;
    tw->xfer_bytes = 0;
    tw->xfer_unsent = 0;
    begin_window_download(tw, start);
}

// The last part of a fresh start, after the local side has begun. The server date is cleared so
// that an earlier file's date is not put on this one, and the data tick is set to now so that the
// stall limit counts from this start.
void StartTransfer(TransferWindow* tw, int16_t next)
{
    tw->download_server_date = 0;
    tw->last_data_tick = EngineTickCount();
    tw->awaiting_attention = false;
    TransferStatusUI::StartFileXfer(tw->status, tw->cur_name.name, 0, false);
    set_state(tw, next);
}

// Leaves the window in the asking state with no download begun, so the caller has to return at
// once. The start goes on through start_item_download, which accepts this state as a plain get.
void AskForFolder(TransferWindow* tw, const char* key, const char* comment, bool withButton)
{
    ChooseLocalFolderSheet(tw, LocalizedString(key, comment),
                           withButton ? LocalizedString("Save", "Download folder prompt button title") : std::string());
    set_state(tw, GET_NO_CHNG_DIR_ASK_FOLDER);
}

// The edit copy goes into a new temporary folder of its own.
int32_t BeginEditDownload(TransferWindow* tw, bool binhex)
{
    char local[kCodedNameSize];
    // The name is adapted to the local disk in a copy. cur_name must keep the server's spelling,
    // because the retrieving step asks the server for the file by it.
    std::memcpy(local, tw->cur_name.name, sizeof local);
    makeLocalNameInPlace(local, sizeof local, GetServerType(tw));
    std::optional<Utilities::FileRef> folder;
    // A success without a folder is also turned into an error (-43), so the dereference below has
    // a value.
    if (const OSErr error = createTemporaryFolder(folder); error != 0 || !folder) return error != 0 ? error : -43;
    tw->local_folder = folder->GetPath();
    // Neither user_started nor decode is set for an edit copy; both keep the defaults of
    // DownloadStart.
    DownloadStart start;
    start.name = local;
    start.binary = tw->binary_xfer;
    start.binhex_text = binhex && !tw->binary_xfer;
    start.overwrite = OverwriteFiles.Get() || tw->mirror_xfer;
    start.folder = tw->local_folder;
    start.server_type = GetServerType(tw);
    tw->xfer_bytes = 0;
    tw->xfer_unsent = 0;
    begin_window_download(tw, start);
    return 0;
}

// The file the transfer pass of a recursive download takes right after
// this one, in the same server folder: the next queued step when it is a
// file to fetch; empty otherwise.
std::string NextQueuedDownload(const TransferWindow* tw)
{
    if (tw->is_preflight || !tw->mAnnex) return {};
    const auto& queue = tw->mAnnex->transfer_queue.Items();
    if (queue.empty() || !queue.front()) return {};
    const TransferSpec& next = *queue.front();
    // Up-to-date files and deletions stay in the queue as steps but have nothing to fetch, so they
    // are not announced.
    if (!next.IsFile() || next.IsUpToDateFile() || next.IsDeletion()) return {};
    return next.ToCodedFFname().name;
}

// ---- Retrieving ----

// Hands a stalled or failed retrieval to the retry rules; true when a
// retry is scheduled. A resumable download keeps its partial file and
// continues from it.
bool ScheduleDownloadRetry(TransferWindow* tw, DomainError error, bool stalled)
{
    // Progress is measured against the best attempt so far, not the last one. With a mark of
    // 500000 bytes, an attempt that ends at 300000 is no progress, while one that ends at 700000
    // is, and raises the mark to 700000.
    const bool progress = unbuffered_bytes(tw) > tw->retrieve_high_water_mark;
    if (progress) tw->retrieve_high_water_mark = unbuffered_bytes(tw);
    const bool resumable = UpdateResumeRecord(tw, false);
    // Noted before the retry is scheduled: step_retry_retrieving_start later puts the window back
    // into this state.
    const int16_t state = tw->ludra_state;
    // With a resume record the retry continues the partial file; without one it goes back to
    // last_state and the file is fetched from its beginning.
    const int16_t retryAt = resumable ? int16_t(RETRY_RETRIEVING_START) : tw->last_state;
    // When no retry is granted, the status entry and the local download are still open, and the
    // caller has to end both.
    if (!retry_failed_operation(tw, error, retryAt, true, false, progress, true)) return false;
    // A stall after new bytes have arrived is not counted.
    if (stalled && !progress) ++tw->stall_count;
    if (resumable) {
        std::filesystem::path partial;
        // The path is asked for while the download is still open; finish_window_download below
        // ends it.
        if (window_download_file(tw, partial)) tw->retry_local_file = partial;
        tw->retry_resume_state = state;
    }
    TransferStatusUI::EndFileXfer(tw->status, error);
    tprintf("Error retrieving file, will retry (attempt #%d)\n", int(tw->retry_count));
    finish_window_download(tw, !resumable, false);
    // Makes the retrieving step ask the server from resume_offset instead of 0.
    tw->retry_resume_download = resumable;
    return true;
}

// An FTP refusal (-30000) whose reply says the file is not there.
bool ReplySaysNotFound(const std::string& reply)
{
    std::string lower = reply;
    // The cast matters: std::tolower is undefined for negative values, which a char of non-ASCII
    // reply text can have.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("no such file") != std::string::npos || lower.find("not found") != std::string::npos ||
           lower.find("does not exist") != std::string::npos;
}

// A chunk the decoder refused: the format question, the user's cancel or
// a decoder error.
void HandleDecoderResult(TransferWindow* tw, int16_t r)
{
    // Codes with a question mean that the file is not in the format being decoded, and lead to a
    // second fetch by way of a canceling state. The other codes pause the download or end the
    // command.
    const int state = tw->ludra_state;
    const char* question = nullptr;
    switch (r) {
    case -21009:
        question = "Error: this file is not a proper AppleSingle format file. Would you like to download it with "
                   "AppleSingle decoding disabled?";
        break;
    case -21008:
    case -21003:
        question = "Error: this file is not a proper MacBinary format file. Would you like to download it with "
                   "MacBinary decoding disabled?";
        break;
    case -21004:
        question = "Error: this file is not a proper BinHex4 format file. Would you like to download it with BinHex4 "
                   "decoding disabled?";
        break;
    case -21002:
        question = "Error: this file is not a proper MacHost format file. Would you like to download it with MacHost "
                   "decoding disabled?";
        break;
    default:
        break;
    }
    const DomainError error = DomainError::FromOSStatus(r);
    // A restarted download is not asked about: step_download_canceling has no start state for it
    // to return to, so the error is reported at the end of this function.
    if (question != nullptr && state != RESTART_RETRIEVING) {
        // Recursive and edit downloads fetch the file again without asking, so a walk over many
        // files does not stop for a question.
        if (state == RGET_RETRIEVING) {
            set_state(tw, RGET_CANCELING);
            return;
        }
        if (state == EDIT_RETRIEVING) {
            set_state(tw, EDIT_CANCELING);
            return;
        }
        notify_attention(tw);
        if (RunOKCancelAlert(LocalizedString(question, "Decoding error question"), std::nullopt, "OK",
                             LocalizedString("Cancel", "Cancel button"), std::nullopt)) {
            set_state(tw, GET_CANCELING);
            return;
        }
        // The status entry shows the user's cancel, while the notification below carries the
        // decoder's error.
        const DomainError cancelled = DomainError::FromOSStatus(kUserCanceledErr);
        TransferStatusUI::EndFileXfer(tw->status, cancelled);
        TransferStatusUI::EndTransfer(tw->status, cancelled);
        tprintf("download: %d (state == %s)\n", int(r), state_name(state));
        post_top_level_download_notification(tw, error);
        cancel_command(tw);
        return;
    }
    // Not a failure: the state stays as it is, and the retrieving step waits while the application
    // is in the background.
    if (r == -21000) {
        do_notif(1, NotifySound.Get().c_str(), false);
        tw->awaiting_attention = true;
        return;
    }
    if (r == kUserCanceledErr) {
        post_top_level_download_notification(tw, error);
        cancel_command(tw);
        return;
    }
    // Also reached by results above 1 and by the format errors of a restarted download.
    TransferStatusUI::EndFileXfer(tw->status, error);
    TransferStatusUI::EndTransfer(tw->status, error);
    post_top_level_download_notification(tw, error);
    command_done(tw, error, nullptr, false, false);
    tprintf("download: %d (state == %s)\n", int(r), state_name(state));
    cancel_command(tw);
}

// Called once the server has finished and the decoder has accepted the last chunk. An edit copy
// goes straight to being opened, a file of a recursive get sends the walk on to its next step, and
// a plain or restarted download ends the command.
void CompleteDownload(TransferWindow* tw)
{
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    TransferStatusUI::EndFileXfer(tw->status, kDomainErrorNone);
    if (tw->ludra_state == EDIT_RETRIEVING) {
        open_downloaded_copy(tw);
        return;
    }
    // The file is whole, so its record goes before the download is finished; a record left behind
    // would offer a complete file for resuming.
    remove_window_resume_record(tw);
    post_top_level_download_notification(tw, kDomainErrorNone);
    finish_window_download(tw, false, true);
    if (tw->ludra_state == RGET_RETRIEVING) {
        set_state(tw, RGET_START);
        return;
    }
    // A scripted request's reply carries the file instead of the success
    // continuation; the request is answered once the window is idle.
    if (suspended_event_takes_reply(tw)) {
        reply_suspended_apple_event(tw);
        go_idle(tw, true);
        return;
    }
    end_command_successfully(tw);
}

// A file of a recursive get that is skipped: the walk goes on.
void SkipRecursiveFile(TransferWindow* tw, DomainError result, const char* line, bool keepPartial)
{
    TransferStatusUI::EndFileXfer(tw->status, result);
    post_top_level_download_notification(tw, result);
    // With keepPartial, the partial file stays only if a resume record for it could be stored;
    // otherwise it is discarded.
    finish_window_download(tw, keepPartial ? !UpdateResumeRecord(tw, false) : false, !keepPartial);
    // The caller's line is a format string and must hold exactly one %s, for the file name.
    if (line != nullptr) tprintf(line, tw->cur_name.name);
    set_state(tw, RGET_START);
}

bool IsAppleDoubleLeftover(const char* name)
{
    // "._notes.txt" and ".DS_Store" match; ".DS_Store2" does not, since the second test compares
    // the whole name.
    return (name[0] == '.' && name[1] == '_') || std::strcmp(name, ".DS_Store") == 0;
}

// Step 7 of the retrieving step: an answer that is not done.
void HandleRetrieveFailure(TransferWindow* tw, DomainError result)
{
    // The cases run from mildest to hardest: skip the file and go on with the walk, open an empty
    // file for an edit, schedule a retry, and last report the error and end the command. Each case
    // returns, so their order decides which one applies.
    const int state = tw->ludra_state;
    const int32_t code = result.GetCode();
    // A file that the server no longer has when the mirror reaches it does not fail the mirror.
    if (state == RGET_RETRIEVING && tw->mirror_xfer && code == -30006) {
        SkipRecursiveFile(tw, result, "No-such-file error, skipping mirror download of file: %s\n", false);
        return;
    }
    if (state == RGET_RETRIEVING && IgnoreDownloadPermissionErrors.Get() && (code == -30008 || code == 24103)) {
        SkipRecursiveFile(tw, result, "Permission error, skipping download of file: %s\n", false);
        return;
    }
    // The codes alone are too broad here, so the server type, the exact reply text and the file
    // name must all agree before the file is passed over. The reply is FTP text, and connection
    // type 3 is left out.
    if (state == RGET_RETRIEVING && tw->connection_type != 3 && GetServerType(tw) == kServerTypeWindowsNT &&
        tw->dir_stack_base < tw->dir_stack_top && (code == -30004 || code == -30006) &&
        tw->protocol->ftp_server_message().find("The system cannot find the file specified.") != std::string::npos &&
        IsAppleDoubleLeftover(tw->cur_name.name)) {
        SkipRecursiveFile(tw, result, nullptr, true);
        return;
    }
    // With flag 0x1 an edit command may open a file that does not exist yet. The failed download
    // is discarded first, then the name is opened as a new item and the command goes on to its
    // next one.
    if (state == EDIT_RETRIEVING && (tw->cmd_flags & 0x1) != 0) {
        // Only a file the server does not have is created empty: a refusal
        // of an existing file never replaces it with nothing.
        const bool missing = code == -30006 || code == 24102 ||
                             (code == -30000 && ReplySaysNotFound(tw->protocol->ftp_server_message()));
        if (missing) {
            TransferStatusUI::EndFileXfer(tw->status, result);
            finish_window_download(tw, true, false);
            CodedFFnameList items;
            items.Append(tw->cur_name);
            const int16_t error = open_downloaded_file(tw, items, tw->cmd_flags);
            if (error != 0) {
                command_done(tw, DomainError::FromOSStatus(error), nullptr, false, false);
                go_idle(tw, false);
                return;
            }
            continue_edit_command(tw);
            return;
        }
    }

    // Logged before the retry is tried, because scheduling one ends the local download that the
    // byte count is read from.
    tprintf("Download of %s failed (err = %d,%d) with %lld bytes transferred (state == %s)\n", tw->cur_name.name,
            result.GetDomain(), code, static_cast<long long>(unbuffered_bytes(tw)), state_name(state));
    // A refusal is the server's answer about this file: it is reported at
    // once, and trying again would only hear it again.
    if (!is_server_refusal(tw, result) && ScheduleDownloadRetry(tw, result, false)) return;
    TransferStatusUI::EndFileXfer(tw->status, result);
    TransferStatusUI::EndTransfer(tw->status, result);
    post_top_level_download_notification(tw, result);
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    // An error that is not about this one file leaves the connection unusable for the next
    // command, so the window is disconnected instead of going idle.
    if (!is_file_level_error(result)) {
        command_done(tw, result, message.c_str(), false, false);
        tprintf("ftp_retrieve fatal err: %d,%d (state == %s)\n", result.GetDomain(), code, state_name(state));
        disconnect_window(tw, false, false, false);
        return;
    }
    // The edit copy is never kept; a download's partial file is kept only
    // with its resume record.
    const bool keep = state != EDIT_RETRIEVING && UpdateResumeRecord(tw, false);
    finish_window_download(tw, !keep, false);
    command_done(tw, result, message.c_str(), false, false);
    tprintf("ftp_retrieve: %d,%d (state == %s)\n", result.GetDomain(), code, state_name(state));
    // A file that was neither skipped nor retried ends the whole walk: the folder stack is emptied
    // and the window goes to GETTING_WD instead of idle.
    if (state == RGET_RETRIEVING) {
        clear_dir_stack(tw);
        set_state(tw, GETTING_WD);
        return;
    }
    go_idle(tw, false);
}

}  // namespace

// Chooses the transfer mode, then the local folder, begins the local side and enters the
// retrieving state; the first request for data is left to step_download_retrieving. The function
// may also end early, with the window handed to a viewer, answered from the cache or waiting for a
// folder.
void step_download_file_start(TransferWindow* tw)
{
    const int16_t state = tw->ludra_state;
    const EKind kind = KindOf(state);
    if (kind == EKind::recursive && tw->is_preflight) {
        tprintf("Assertion (!(tw->ludra_state == 126 and tw->is_preflight)) failed\n");
    }
    if (state == EDIT_START && tw->last_cmd == uint32_t(cmd_View) && view_uses_text_window(tw)) {
        set_state(tw, VIEW_FILE_START);
        return;
    }
    // Only a first start looks in the cache; EDIT_START_RETRY has to fetch from the server again.
    if (state == EDIT_START && preview_from_cache(tw)) return;
    // The retry states are not first starts, so a file fetched again after a refused decoding is
    // not given the AppleSingle choice a second time.
    const bool firstStart = state == GET_NO_CHNG_DIR || state == EDIT_START || state == RGET_FILE_START;
    const bool decodeAppleSingle = firstStart && StandardTypes::AppleSingle()->GetAutoDecode() && DecodingEnabled.Get();
    const bool binhex = ChooseTransferMode(tw, kind, decodeAppleSingle);
    // The record is written once the download has run for a moment, as
    // for a download that asked for its folder: a program ended in the
    // first minute still leaves a partial file that can be resumed, and a
    // file that arrives whole sooner costs no record at all.
    tw->resume_record_tick = EngineTickCount() - kResumeRecordTicks + kFirstResumeRecordTicks;
    tw->download_approx_size = 0;

    switch (kind) {
    case EKind::recursive:
        // Checked for each file of the walk, as the folder may have been moved or deleted since
        // the last one. The old path is cleared before the user is asked for another.
        if (tw->local_folder.empty() || !std::filesystem::is_directory(tw->local_folder)) {
            tw->local_folder.clear();
            AskForFolder(tw, "Save the downloaded items in:",
                         "Choose download folder navigation services sheet for multiple items: prompt text", true);
            return;
        }
        tw->decode_download = DecodingDecision(tw);
        BeginDownload(tw, binhex, tw->local_folder, UserStarted(tw), tw->decode_download);
        // Names the following file to the protocol after this one has been set up; the name is
        // empty when the next step fetches nothing.
        tw->protocol->ftp_retrieve_next(NextQueuedDownload(tw).c_str());
        break;
    case EKind::edit:
        if (const int32_t error = BeginEditDownload(tw, binhex); error != 0) {
            command_done(tw, DomainError::FromOSStatus(error), nullptr, false, false);
            go_idle(tw, false);
            return;
        }
        break;
    default: {
        // A destination the command was given (an address sent with its
        // folders) before the download folder setting.
        std::optional<std::filesystem::path> folder;
        // With the error code argument a path that cannot be examined counts as no folder instead
        // of throwing, and the download folder setting is used.
        std::error_code error;
        if (!tw->local_files.empty() && std::filesystem::is_directory(tw->local_files.front(), error)) {
            folder = tw->local_files.front();
        } else {
            folder = download_folder_setting();
        }
        if (!folder) {
            AskForFolder(tw, "Save the downloaded item in:",
                         "Choose download folder navigation services sheet for one item: prompt text", false);
            return;
        }
        tw->local_folder = *folder;
        tw->decode_download = DecodingDecision(tw);
        BeginDownload(tw, binhex, *folder, UserStarted(tw), tw->decode_download);
        break;
    }
    }
    StartTransfer(tw, RetrievingState(kind));
}

// Starts a download whose folder is already known. The transfer mode is not chosen here:
// binary_xfer must be set beforehand, and binhex is the answer that came with it. A state that is
// not one of the listed start states returns with nothing changed.
void start_item_download(TransferWindow* tw, bool binhex, int16_t state, const std::filesystem::path& folder)
{
    EKind kind;
    switch (state) {
    case GET_NO_CHNG_DIR:
    case GET_NO_CHNG_DIR_RETRY:
    case GET_NO_CHNG_DIR_ASK_FOLDER:
        kind = EKind::get;
        break;
    case EDIT_START:
    case EDIT_START_RETRY:
        kind = EKind::edit;
        break;
    case RGET_FILE_START:
    case RGET_FILE_START_RETRY:
        kind = EKind::recursive;
        break;
    default:
        return;
    }
    tw->local_folder = folder;
    tw->decode_download = DecodingDecision(tw);
    BeginDownload(tw, binhex, folder, UserStarted(tw), tw->decode_download);
    // The record is written once the download has run for a moment.
    tw->resume_record_tick = EngineTickCount() - kResumeRecordTicks + kFirstResumeRecordTicks;
    tw->download_approx_size = 0;
    StartTransfer(tw, RetrievingState(kind));
    // Has the window polled soon, so that the retrieving state entered above takes its first chunk
    // without waiting for some other event.
    poll_soon(tw);
}

// Each poll asks the protocol for one chunk, passes it to the decoder and then either completes,
// fails or waits for more data. The same call both opens the transfer and continues it, so the
// name, mode and offset must stay the same from poll to poll.
void step_download_retrieving(TransferWindow* tw)
{
    const int16_t state = tw->ludra_state;
    if (state == RGET_RETRIEVING && tw->is_preflight) {
        tprintf("Assertion (!(tw->ludra_state == 127 and tw->is_preflight)) failed\n");
    }
    // After the decoder has asked for attention nothing is read from the server until the
    // application is in front; then the download goes on by itself.
    if (tw->awaiting_attention) {
        if (ApplicationIsInBackground) return;
        tw->awaiting_attention = false;
    }
    char* buffer = transfer_buffer(tw, kTransferBufferSize);
    const int64_t offset = (state == RESTART_RETRIEVING || tw->retry_resume_download) ? tw->resume_offset : 0;
    // Goes in as the room in the buffer and comes back as the number of bytes received.
    int64_t count = kTransferBufferSize;
    // The listed size tells the engine how long the file is when the
    // server answers no SIZE, so a download cut short is not taken as whole.
    int64_t approximate = tw->cur_name.size > 0 ? tw->cur_name.size : 0;
    int64_t serverDate = 0;
    bool arrived = false;
    DomainError result = tw->protocol->ftp_retrieve(tw->cur_name.name, tw->binary_xfer, tw->macbin_xfer, buffer,
                                                    offset, &count, &approximate, &serverDate, &arrived, false);
    if (serverDate > 0) tw->download_server_date = serverDate;
    // A count outside the buffer is taken as no data, so neither the totals nor the decoder see
    // it.
    if (count < 0 || count > kTransferBufferSize) count = 0;
    const uint32_t now = EngineTickCount();

    // A stall needs all four: nothing arrived, no bytes, a transfer still in progress and the
    // limit passed since the last data. If no retry is granted, kStalled goes on to the failure
    // handling below.
    if (!arrived && count == 0 && result.IsInProgress() && has_stalled(tw, tw->last_data_tick)) {
        result = kStalled;
        tprintf("Download of %s stalled with %lld bytes transferred (state == %s)\n", tw->cur_name.name,
                static_cast<long long>(unbuffered_bytes(tw)), state_name(state));
        if (ScheduleDownloadRetry(tw, result, true)) return;
    } else if (arrived || count > 0) {
        tw->last_data_tick = now;
    }

    if (result.GetCode() == 0 || result.IsInProgress()) {
        // Zero means that the size is not known, and the size shown before is kept.
        if (approximate != 0) {
            TransferStatusUI::SetApproxSize(tw->status, approximate);
            tw->download_approx_size = approximate;
        }
        TransferStatusUI::IncrementTxferCount(tw->status, count);
        tw->xfer_bytes += count;
        // The server's own date, to the second, where it gave one: a listing
        // date is often to the minute only, and a mirror would then find the
        // copy older than the server's file at every run.
        const int64_t known = tw->download_server_date;
        const int64_t date = DontPreserveDates.Get() ? 0 : known > 0 ? known : tw->cur_name.ldate;
        // Runs on polls without bytes too. The last answer can still carry data, so the chunk goes
        // in together with the mark that the file is finished, before the download is completed
        // below.
        const int16_t r = window_download(tw, buffer, count, date, result.GetCode() == 0);
        tw->decoder_result = r < 0 ? r : 0;
        // Results 0 and 1 both let the download go on; only a negative result is kept in
        // decoder_result.
        if (r < 0 || r > 1) {
            HandleDecoderResult(tw, r);
            return;
        }
        // A fresh start sets the tick to now - 3600 + 60, so the first record is due at the first
        // chunk more than 60 ticks later. A restart sets it a full 3600 back, so its record is due
        // almost at once. The edit copy gets no record here.
        if (result.IsInProgress() && count > 0 && state != EDIT_RETRIEVING &&
            now - tw->resume_record_tick > kResumeRecordTicks) {
            // A record that could not be stored is tried again a second later.
            tw->resume_record_tick = UpdateResumeRecord(tw, true) ? now : now - kResumeRecordTicks + 60;
        }
        if (result.GetCode() == 0) {
            CompleteDownload(tw);
            return;
        }
    } else {
        HandleRetrieveFailure(tw, result);
        return;
    }
    // Still in progress: the engine wakes the window when data arrives;
    // the stall limit wakes it otherwise.
    clear_poll_again(tw);
    poll_at_stall_deadline(tw, tw->last_data_tick);
}

// Polled until the abort is answered. The refused partial file is then discarded and the same file
// starts again in the retry state of its kind, with the mode chosen anew.
void step_download_canceling(TransferWindow* tw)
{
    TransferStatusUI::EndFileXfer(tw->status, kDomainErrorNone);
    const DomainError result = tw->protocol->ftp_abort();
    if (result.IsInProgress()) return;
    if (result.GetCode() == 0) {
        finish_window_download(tw, true, false);
        switch (tw->ludra_state) {
        case GET_CANCELING:
            set_state(tw, GET_NO_CHNG_DIR_RETRY);
            break;
        case EDIT_CANCELING:
            set_state(tw, EDIT_START_RETRY);
            break;
        default:
            set_state(tw, RGET_FILE_START_RETRY);
            break;
        }
        return;
    }
    // After a failed abort the rest of the old transfer could still arrive on the connection, so
    // it is closed and not used again.
    command_done(tw, result, tw->protocol->ftp_server_message().c_str(), false, false);
    disconnect_window(tw, false, false, false);
}

// Continues a partial file from its stored resume point: the first local file is the partial copy,
// and the next name of the command is the file on the server. Both must be there, or the command
// ends with -50.
void step_restart_start(TransferWindow* tw)
{
    const auto fail = [tw](int32_t error) {
        command_done(tw, DomainError::FromOSStatus(error), nullptr, false, false);
        go_idle(tw, false);
    };
    if (tw->local_files.empty() || !take_next_name(tw) || tw->cur_name.name[0] == '\0') return fail(-50);
    const std::optional<ResumePoint> point = find_resume_point(tw->local_files.front());
    if (!point) return fail(-50);
    // The modes come from the record, not from the name or the preferences: the rest of the file
    // has to arrive in the form its first part did.
    tw->binary_xfer = point->binary;
    tw->macbin_xfer = point->macbinary;
    tw->decode_download = true;
    tw->local_folder = point->folder;
    tw->xfer_bytes = point->bytes_received;
    tw->xfer_unsent = 0;
    tw->resume_record_tick = EngineTickCount() - kResumeRecordTicks;
    tw->download_approx_size = 0;
    tw->download_server_date = 0;
    // The local side is restored before the status entry starts, so a failure here leaves no file
    // transfer open on it.
    if (const int16_t error = restore_window_download(tw, *point, GetServerType(tw), UserStarted(tw)); error != 0)
        return fail(error);
    TransferStatusUI::StartFileXfer(tw->status, tw->cur_name.name, point->bytes_received, false);
    TransferStatusUI::SetFormat(tw->status, point->format);
    tw->awaiting_attention = false;
    // Must match the bytes the partial file already accounts for. With 700000 bytes received, the
    // count, the status entry and the request to the server all begin at 700000; another offset
    // would leave a gap or repeat data.
    tw->resume_offset = point->bytes_received;
    tw->last_data_tick = EngineTickCount();
    set_state(tw, RESTART_RETRIEVING);
}

// The resuming half of ScheduleDownloadRetry: it reopens the partial file noted there and goes on
// from its record. Unlike step_restart_start it takes no new name and leaves decode_download as it
// was, since the command is still on the same file.
void step_retry_retrieving_start(TransferWindow* tw)
{
    const auto fail = [tw](int32_t error) {
        command_done(tw, DomainError::FromOSStatus(error), nullptr, false, false);
        go_idle(tw, false);
    };
    const std::optional<ResumePoint> point = find_resume_point(tw->retry_local_file);
    if (!point || !take_resume_point(tw, tw->retry_local_file)) return fail(-50);
    // A record can outlive its file; this is reported as not found (-43) instead of continuing at
    // an offset into nothing.
    if (!std::filesystem::exists(tw->retry_local_file)) return fail(-43);
    tw->binary_xfer = point->binary;
    tw->macbin_xfer = point->macbinary;
    tw->local_folder = point->folder;
    tw->xfer_bytes = point->bytes_received;
    tw->xfer_unsent = 0;
    if (const int16_t error = restore_window_download(tw, *point, GetServerType(tw), UserStarted(tw)); error != 0)
        return fail(error);
    TransferStatusUI::StartFileXfer(tw->status, tw->cur_name.name, point->bytes_received, false);
    TransferStatusUI::SetFormat(tw->status, point->format);
    tw->resume_offset = point->bytes_received;
    tw->last_data_tick = EngineTickCount();
    tw->resume_record_tick = EngineTickCount() - kResumeRecordTicks;
    tw->download_approx_size = 0;
    // Back to the retrieving state in which the attempt failed, so a file of a recursive get
    // returns to its walk when it completes.
    set_state(tw, int16_t(tw->retry_resume_state));
}
