// Uploading one file: the set-up that opens the remote file, the sending
// step that hands one encoded buffer per poll to the protocol engine, and
// the closing step that waits for the engine to finish the file. The same
// steps serve the single upload (113 to 115) and the files of a recursive
// upload (130, 135, 136).
#include "engine/files/file_transfer_steps.h"

#include "core/exception_logging.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/window/engine_clock.h"
#include "engine/files/file_transfer_common.h"
#include "engine/window/idle.h"
#include "engine/window/poll_step.h"
#include "engine/connect/retry.h"
#include "engine/browse/file_list.h"
#include "engine/browse/selection.h"
#include "engine/connect/retry.h"
#include "engine/window/step_families.h"
#include "engine/window/stop.h"
#include "engine/services/transfer_data_services.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "engine/files/window_transfer_data.h"
#include "prefs/preferences_table.h"
#include "system/transfer_temporary_folder.h"
#include "transfer/format_codes.h"

#include <algorithm>
#include <ctime>

using namespace WindowState;

namespace {

const DomainError kStalled = DomainError::FromOSStatus(-30036);
// Permissions are compared as unsigned, so a value counts only when its top 20 bits are all set.
// The initial 0 falls below the limit and leaves the entry's permissions as they were.
constexpr uint32_t kValidPermissions = 0xFFFFF000u;

bool Recursive(const TransferWindow* tw)
{
    // The answer comes from the current state alone, so callers must ask before set_state moves
    // the window out of the three recursive upload states.
    const int s = tw->ludra_state;
    return s == RPUT_SETTING_UP || s == RPUT_SENDING || s == RPUT_CLOSING;
}

int16_t SetUpState(const TransferWindow* tw)
{
    return Recursive(tw) ? int16_t(RPUT_SETTING_UP) : int16_t(PUT_SETTING_UP);
}

void AssertNotCounting(TransferWindow* tw, int state)
{
    // Only writes to the transcript; the step goes on afterwards.
    if (tw->ludra_state == state && tw->is_preflight)
        tprintf("Assertion (!(tw->ludra_state == %d and tw->is_preflight)) failed\n", state);
}

// Text is resumed only when its line ends are sent unchanged.
bool UploadCanResume(TransferWindow* tw)
{
    // An upload under a unique name is sent from the start on a retry, whatever its format.
    if (tw->store_unique) return false;
    const int16_t format = window_upload_format(tw);
    return format == kFormatBinary || (format == kFormatText && upload_eol_style(tw) == 0);
}

int64_t ModificationDateToSet(const TransferWindow* tw)
{
    // Zero is passed on when the preference turns the preserving of dates off.
    return DontPreserveDates.Get() ? 0 : tw->cur_name.ldate;
}

void TakePermissions(TransferWindow* tw, int32_t permissions)
{
    if (uint32_t(permissions) >= kValidPermissions) tw->cur_name.permissions = uint32_t(permissions);
}

void MarkSecurity(TransferWindow* tw)
{
    tw->cur_name.kindindex = 0;  // recomputed when listed
    tw->cur_name.authentication = uint8_t(tw->connection_type);
    tw->cur_name.encrypt = tw->encrypt_traffic ? 1 : 0;
}

// The file the upload made, in the window's file list.
void ListUploadedFile(TransferWindow* tw)
{
    // Without a list in this window, the other windows are not told of the file either.
    if (!tw->file_list) return;
    CodedFFnameList& list = *tw->file_list;
    // The search gives a position above zero when it finds the name. The old entry goes first, so
    // that uploading over an existing file does not list it twice.
    const int listed = list.FindByName(tw->cur_name.name, true);
    if (listed > 0) list.Remove(listed);
    // At its sorted place, so the listing keeps the window's order.
    list.InsertSorted(tw->cur_name);
    GetTransferWindowGlue().ReloadFileList(tw);
    list_new_entry_in_other_windows(tw, tw->cur_name);
}

void ProgressFromUnsent(TransferWindow* tw)
{
    const int64_t unsent = tw->protocol->ftp_bytes_unsent();
    tw->xfer_unsent = unsent;
    TransferStatusUI::SetTxferBuffered(tw->status, unsent);
    // The progress clock restarts only when the unsent amount changes. An amount that stays the
    // same leaves the tick alone, and that is how the sending and closing steps come to see a
    // stall.
    if (unsent != tw->last_unsent) {
        tw->progress_tick = EngineTickCount();
        tw->last_unsent = unsent;
    }
}

// From step 2 on: the file is done on the server.
void CompleteUpload(TransferWindow* tw, int64_t date, bool takeDate)
{
    // The upload already stands, so a folder that cannot be deleted is only logged. The path is
    // cleared either way, and a later completion does not try it again.
    if (tw->remove_temp_folder && !tw->temp_folder.empty()) {
        try {
            deleteTemporaryFolder(Utilities::FileRef(tw->temp_folder.string(), false));
        } catch (...) {
            LogCurrentException();
        }
        tw->temp_folder.clear();
    }
    MarkSecurity(tw);
    // A date of zero means none was reported, and the entry keeps the one it has.
    if (takeDate && date != 0) tw->cur_name.ldate = date;
    if (Recursive(tw)) {
        // Files sent while the folder stack holds entries belong to a subfolder, so only those at
        // the top level join the window's list. The command itself does not end here: RPUT_START
        // goes on with the recursive upload.
        if (tw->dir_stack_top == tw->dir_stack_base) ListUploadedFile(tw);
        set_state(tw, RPUT_START);
        return;
    }
    ListUploadedFile(tw);
    end_command_successfully(tw);
}

void RetryOrFail(TransferWindow* tw, DomainError error, bool progress, const char* retryLine, bool serverMessage)
{
    // A retry goes back to the set-up state rather than the failing one, because the remote file
    // has to be opened again.
    if (retry_failed_operation(tw, error, SetUpState(tw), true, false, progress, tw->upload_completed)) {
        // retryLine is itself a format and must hold exactly one %s, for the file name.
        tprintf(retryLine, tw->cur_name.name);
        // From here the set-up step follows resume_on_retry instead of the user's own resume
        // choice. The local file is closed because the next try starts from a new position.
        tw->upload_retrying = true;
        window_close_upload_file(tw);
        tw->resume_on_retry = UploadCanResume(tw);
        return;
    }
    TransferStatusUI::EndTransfer(tw->status, error);
    const std::string message = serverMessage && tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    command_done(tw, error, serverMessage ? message.c_str() : nullptr, false, false);
    cancel_command(tw);
}

bool MadeProgress(TransferWindow* tw)
{
    // Progress is measured against the best try so far, not the last one. With the mark at 5000, a
    // try that reaches 8000 is progress and moves the mark to 8000; a later one that stops at 6000
    // is not, and the mark stays.
    const int64_t sent = unbuffered_bytes(tw);
    const bool progress = sent > tw->ftp_store_high_water_mark;
    tw->ftp_store_high_water_mark = std::max(tw->ftp_store_high_water_mark, sent);
    return progress;
}

void StallWhileSending(TransferWindow* tw)
{
    tprintf("Upload of %s stalled with %lld bytes transferred, tw->ftp_store_high_water_mark == %lld (state == %s)\n",
            tw->cur_name.name, static_cast<long long>(unbuffered_bytes(tw)),
            static_cast<long long>(tw->ftp_store_high_water_mark), state_name(tw->ludra_state));
    // Raises the mark, so it comes after the transcript line that prints the old one.
    const bool progress = MadeProgress(tw);
    TransferStatusUI::EndFileXfer(tw->status, kStalled);
    // A try that got further than those before it does not count as a stall.
    if (!progress) ++tw->stall_count;
    RetryOrFail(tw, kStalled, progress, "Upload of %s stalled, retrying\n", false);
}

void WaitForProgress(TransferWindow* tw)
{
    // Nothing can be done until the connection moves, so the window stops asking for an immediate
    // poll and is due again when the stall limit would be reached.
    clear_poll_again(tw);
    poll_at_stall_deadline(tw, tw->progress_tick);
}

std::string IsoTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

// The file the transfer pass of a recursive upload sends right after this
// one, into the same server folder: the next queued step when it is a
// file sent whole under its own name; empty otherwise.
std::string NextQueuedUpload(const TransferWindow* tw)
{
    if (!Recursive(tw) || !tw->did_preflight || tw->is_preflight || tw->resume_upload || !tw->mAnnex) return {};
    const auto& queue = tw->mAnnex->transfer_queue.Items();
    if (queue.empty() || !queue.front()) return {};
    const TransferSpec& next = *queue.front();
    // An up-to-date file, a deletion or an upload under a unique name is not a plain store under a
    // name known beforehand, so none is announced.
    if (!next.IsFile() || next.IsUpToDateFile() || next.IsDeletion() || next.IsUniqueName()) return {};
    return next.ToCodedFFname().name;
}

}  // namespace

void step_upload_setting_up(TransferWindow* tw)
{
    AssertNotCounting(tw, RPUT_SETTING_UP);
    tw->protocol->ftp_store_next(NextQueuedUpload(tw).c_str());
    // The first try follows the command's resume choice, a retry the one made when the last try
    // failed.
    const bool resume = tw->upload_retrying ? tw->resume_on_retry : tw->resume_upload;
    const int64_t size = window_upload_file_size(tw);
    DomainError result = tw->protocol->ftp_store_setup(tw->cur_name.name, tw->binary_xfer, tw->macbin_xfer,
                                                       tw->store_unique, resume, size, &tw->resume_offset);
    // The state is unchanged, so the next poll enters this step again and repeats the call.
    if (result.IsInProgress()) return;
    if (result.GetCode() == 0 && resume) {
        // The local file must move to the offset the server side gave, or its first bytes would be
        // sent again behind those already there. Error -39 is passed on as -21022; other errors
        // keep their code.
        if (const int16_t error = window_upload_set_position(tw, tw->resume_offset); error != 0) {
            result = DomainError::FromOSStatus(error == -39 ? -21022 : error);
        }
    }
    if (result.GetCode() == 0) {
        set_state(tw, Recursive(tw) ? RPUT_SENDING : PUT_SENDING);
        // Counting starts at the offset: resuming at 4000 and sending 1000 bytes gives 5000, not
        // 1000.
        tw->xfer_bytes = tw->resume_offset;
        tw->xfer_unsent = 0;
        TransferStatusUI::StartFileXfer(tw->status, tw->cur_name.name, tw->resume_offset, true);
        TransferStatusUI::SetApproxSize(tw->status, window_upload_encoded_size(tw));
        TransferStatusUI::SetFormat(tw->status, window_upload_format(tw));
        // The stall clock starts anew here, so time spent on the set-up does not count against the
        // sending.
        tw->progress_tick = EngineTickCount();
        tw->last_unsent = 0;
        return;
    }
    const int32_t code = result.GetCode();
    // The server holds the whole file only when it holds exactly as many
    // bytes as the local file has: a longer remote file is not this one.
    if ((code == -30042 || code == 24009) && tw->resume_offset == size) {
        tprintf("Successful upload of %s (declared successful because all %lld bytes are present) at %s\n",
                tw->cur_name.name, static_cast<long long>(tw->resume_offset), IsoTime().c_str());
        tw->retrying = false;
        tw->retry_work_dir_valid = false;
        // The sending step, which otherwise closes the local file, does not run on this path.
        GetTransferDataServices().close_upload(tw);
        tw->cur_name.size = tw->resume_offset;
        CompleteUpload(tw, 0, false);
        return;
    }
    log_step_failure("ftp_store_setup", result, tw->ludra_state);
    // A refusal by the server is not tried again. Other errors may be, and the state then stays at
    // set-up.
    if (!is_server_refusal(tw, result) &&
        retry_failed_operation(tw, result, tw->ludra_state, false, false, false, tw->upload_completed)) {
        tprintf("Error setting up upload of %s, will retry (attempt #%d)\n", tw->cur_name.name, int(tw->retry_count));
        // Resuming that only the retry logic chose is given up after these two codes, and the next
        // try sends the whole file. A resume the user asked for is kept.
        if (tw->resume_on_retry && !tw->resume_upload && (code == -30004 || code == -30007)) tw->resume_on_retry = false;
        return;
    }
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    command_done(tw, result, message.c_str(), false, false);
    // After these three codes the window only goes idle; after others the command is cancelled.
    if (code == 24104 || code == 24006 || code == 24103) {
        go_idle(tw, false);
    } else {
        cancel_command(tw);
    }
}

void step_upload_sending(TransferWindow* tw)
{
    AssertNotCounting(tw, RPUT_SENDING);
    // While the engine takes no data, the step only watches the unsent bytes drain. A drain that
    // stops for too long is a stall.
    if (!tw->protocol->ftp_can_send()) {
        ProgressFromUnsent(tw);
        if (!has_stalled(tw, tw->progress_tick)) {
            WaitForProgress(tw);
            return;
        }
        StallWhileSending(tw);
        return;
    }
    uint32_t protection = tw->protocol->ftp_protection_buffer_size();
    // One buffer is filled to the protection size when that is given and fits; zero or a larger
    // value gives the full transfer buffer size.
    const int64_t size = (protection != 0 && protection <= kTransferBufferSize) ? int64_t(protection) : kTransferBufferSize;
    // The file is read straight into the connection's send queue when the
    // engine lends it room, so that its bytes are sent without a copy.
    char* buffer = tw->protocol->ftp_store_space(size);
    if (buffer == nullptr) buffer = transfer_buffer(tw, size);
    // Holds the room on the way in and the encoded bytes on the way out. The result is negative
    // for an error, 0 when this was the last buffer, and 1 when more follows.
    int64_t count = size;
    const int16_t encoded = window_upload(tw, buffer, count);
    if (encoded < 0) {
        const DomainError error = DomainError::FromOSStatus(encoded);
        TransferStatusUI::EndFileXfer(tw->status, error);
        TransferStatusUI::EndTransfer(tw->status, error);
        command_done(tw, error, nullptr, false, false);
        tprintf("upload: %d (state == %s)\n", int(encoded), state_name(tw->ludra_state));
        cancel_command(tw);
        return;
    }
    // Nothing is ready yet but more will come, so the poll ends without a store. An empty last
    // buffer does go on, because the engine must still be told that the file ends.
    if (encoded == 1 && count == 0) return;
    char unique[4096] = {};
    int32_t permissions = 0;
    int64_t date = 0;
    const DomainError result = tw->protocol->ftp_store(buffer, count, 0, encoded == 0, unique, sizeof unique,
                                                       &permissions, ModificationDateToSet(tw), &date);
    // In progress is no failure here: the buffer was taken, and its bytes are counted below.
    if (result.GetCode() != 0 && !result.IsInProgress()) {
        TransferStatusUI::EndFileXfer(tw->status, result);
        log_step_failure("ftp_store", result, tw->ludra_state);
        const bool progress = MadeProgress(tw);
        char line[256];
        // The doubled %%s comes out as a single %s, which the retry then fills with the file name.
        std::snprintf(line, sizeof line, "Upload of %%s failed, retrying (bytes_transferred == %lld, made_progress = %d)\n",
                      static_cast<long long>(unbuffered_bytes(tw)), progress ? 1 : 0);
        RetryOrFail(tw, result, progress, line, true);
        return;
    }
    tw->xfer_bytes += count;
    tw->progress_tick = EngineTickCount();
    tw->last_unsent = tw->protocol->ftp_bytes_unsent();
    tw->xfer_unsent = tw->last_unsent;
    // A name the entry cannot hold whole leaves it with the name sent.
    if (CodedFFname named = tw->cur_name; tw->store_unique && unique[0] != '\0' && named.SetName(unique))
        tw->cur_name = named;
    TakePermissions(tw, permissions);
    TransferStatusUI::IncrementTxferCount(tw->status, count);
    TransferStatusUI::SetTxferBuffered(tw->status, tw->xfer_unsent);
    // More buffers follow; the state stays and the next poll sends another.
    if (encoded != 0) return;

    GetTransferDataServices().close_upload(tw);
    tw->cur_name.size = unbuffered_bytes(tw);
    MarkSecurity(tw);
    // All bytes are handed over but the engine has not finished, so the closing step waits for it.
    // Otherwise the file is completed at once and the closing state is skipped.
    if (result.IsInProgress()) {
        set_state(tw, Recursive(tw) ? RPUT_CLOSING : PUT_CLOSING);
        return;
    }
    TransferStatusUI::EndFileXfer(tw->status, kDomainErrorNone);
    CompleteUpload(tw, date, true);
}

void step_upload_closing(TransferWindow* tw)
{
    AssertNotCounting(tw, RPUT_CLOSING);
    char unique[4096] = {};
    int32_t permissions = 0;
    int64_t date = 0;
    // A store with no data and the last-buffer flag set asks whether the file is finished; it is
    // repeated on each poll.
    DomainError result = tw->protocol->ftp_store(nullptr, 0, 0, true, unique, sizeof unique, &permissions,
                                                 ModificationDateToSet(tw), &date);
    ProgressFromUnsent(tw);
    if (result.IsInProgress()) {
        if (!has_stalled(tw, tw->progress_tick)) {
            WaitForProgress(tw);
        } else {
            // Replacing the result takes the stall past the in-progress return and into the
            // failure branch below.
            result = kStalled;
            ++tw->stall_count;
        }
    }
    // The name is also taken while the store is still in progress, so one that arrives early is
    // not lost. After a failure or stall the entry keeps its name.
    if (tw->store_unique && (result.GetCode() == 0 || result.IsInProgress()) && unique[0] != '\0') {
        if (CodedFFname named = tw->cur_name; named.SetName(unique)) tw->cur_name = named;
    }
    TakePermissions(tw, permissions);
    if (result.IsInProgress()) return;
    if (result.GetCode() != 0) {
        TransferStatusUI::EndFileXfer(tw->status, result);
        log_step_failure("ftp_store", result, tw->ludra_state);
        // Progress is passed as false, since no more of the file is handed over in this state.
        RetryOrFail(tw, result, false,
                    result == kStalled ? "Upload of %s stalled, retrying\n" : "Upload of %s failed, retrying\n", true);
        return;
    }
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    tw->upload_completed = true;
    // Nothing is waiting any more, so the unsent count is cleared before the final size is worked
    // out.
    tw->xfer_unsent = 0;
    tw->cur_name.size = unbuffered_bytes(tw);
    TransferStatusUI::EndFileXfer(tw->status, kDomainErrorNone);
    CompleteUpload(tw, date, true);
}
