// The relayed path of a copy between servers: the destination opens its
// store, the source retrieves one chunk at a time into the pair's buffer, and
// the destination sends each chunk on, converting line ends between SFTP and
// FTP text. Exactly one chunk is in flight; the buffer goes back and forth.
#include "engine/copy/server_to_server_steps.h"

#include "core/memory_manager.h"
#include "engine/window/command_done.h"
#include "engine/window/disconnect.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preference_loading.h"
#include "prefs/preferences_table.h"
#include "system/fork_io.h"
#include "system/line_endings.h"

#include <cstring>
#include <string>
#include <utility>

using namespace WindowState;

namespace {

constexpr int32_t kSSHConnection = 3;
constexpr int32_t kWindowsNTServer = 11;
constexpr DomainError kRefused{kErrorDomainMacOS, -30000};
constexpr DomainError kTransferRefusedForNow{kErrorDomainMacOS, -30004};
constexpr DomainError kPermissionDenied{kErrorDomainMacOS, -30008};

bool InProgress(DomainError result) { return result == kDomainErrorInProgress; }

std::string ServerMessage(TransferWindow* tw) { return tw->protocol ? tw->protocol->ftp_server_message() : ""; }

// The message and the state are read first because the calls below end the command and move the
// window to ABORTING. The command gets the reported error, while the status entries and the log
// get the engine's own. end_recursive_operation comes last, since it unlinks the partner and
// aborts it too.
void FailRelay(TransferWindow* tw, DomainError reported, DomainError engineError, const char* operation)
{
    const std::string message = ServerMessage(tw);
    const int state = tw->ludra_state;
    TransferStatusUI::EndFileXfer(tw->status, engineError);
    TransferStatusUI::EndTransfer(tw->status, engineError);
    command_done(tw, reported, message.c_str(), false, true);
    log_step_failure(operation, engineError, state);
    end_recursive_operation(tw, true, reported);
}

// A Windows server refuses the Finder's own files inside a folder; they are
// skipped, not fatal.
bool IsSkippableRefusal(TransferWindow* source, DomainError result)
{
    // At the top of the walk a refusal is never skipped, as the item there is not inside a copied
    // folder. Deeper down, "._notes" passes by its first two characters, but ".DS_Store" must
    // match whole.
    if (result != kTransferRefusedForNow || source->connection_type == kSSHConnection ||
        GetServerType(source) != kWindowsNTServer || source->dir_stack_top <= source->dir_stack_base) {
        return false;
    }
    const char* name = source->cur_name.name;
    return ServerMessage(source).find("The system cannot find the file specified.") != std::string::npos &&
           (std::strncmp(name, "._", 2) == 0 || std::strcmp(name, ".DS_Store") == 0);
}

// Results after which StepRetrieving ends the copy but keeps the connection. After other errors it
// disconnects the source window as well.
bool EndsTheCopyQuietly(DomainError result)
{
    return result == kRefused || result == kPermissionDenied || result == kTransferRefusedForNow ||
           result == DomainError{kErrorDomainMacOS, 24002} || result == DomainError{kErrorDomainMacOS, 24102} ||
           result == DomainError{kErrorDomainMacOS, 24103};
}

// The buffer keeps its full size, so handoff_length alone tells how much of it is data: a final
// chunk of 500 bytes may sit in a buffer of 131072. The source's buffer must be left empty,
// because GiveBufferBack returns it only then. Callers hand over before partner_handoff:
// StepSyncWait lets the source go on as soon as the destination is in XFER_PUT_WAITING, so that
// state has to be left first.
void HandChunkOver(TransferWindow* source, TransferWindow* destination, int64_t length, bool last)
{
    destination->upload_buffer = std::move(source->upload_buffer);
    source->upload_buffer.clear();
    destination->handoff_length = int32_t(length);
    destination->handoff_last = last;
    set_state(destination, XFER_PUT_SENDING);
}

void StepRetrieving(TransferWindow* source)
{
    TransferWindow* destination = source->partner;
    if (destination == nullptr || !destination->protocol) return;
    const uint32_t protection = destination->protocol->ftp_protection_buffer_size();
    // The destination's protection buffer size caps the chunk when it is usable: 16384 gives a
    // limit of 16384, while 0 or 200000 gives 131072.
    const int64_t limit = protection != 0 && protection <= kLargestRelayChunk ? protection : kLargestRelayChunk;
    const int64_t chunk = ioBufferSize(uint32_t(limit), limit);
    // A buffer that came back from the destination with the right size is used again as it is;
    // after a skipped file it is empty and is allocated here.
    if (source->upload_buffer.size() != size_t(chunk)) source->upload_buffer.assign(size_t(chunk), 0);

    // Goes in as the room in the buffer and comes back as the number of bytes retrieved.
    int64_t length = chunk;
    int64_t total = -1;
    int64_t date = 0;
    bool done = false;
    // The last argument tells the engine whether the relay was entered from XFER_GET_TRANSMITTING.
    // StepSyncWait restores last_state after the wait, so that state is still visible here.
    const DomainError result = source->protocol->ftp_retrieve(
        source->cur_name.name, source->binary_xfer, source->macbin_xfer, source->upload_buffer.data(), 0, &length,
        &total, &date, &done, source->last_state == XFER_GET_TRANSMITTING);
    if (total >= 0) TransferStatusUI::SetApproxSize(source->status, total);
    if (length > 0) TransferStatusUI::IncrementTxferCount(source->status, length);
    // With no bytes yet, the window stays in this state and the next poll asks again. With some,
    // the destination must send them before the source retrieves more.
    if (InProgress(result)) {
        if (length > 0) {
            HandChunkOver(source, destination, length, false);
            partner_handoff(source, XFER_GET_RETRIEVING);
        }
        return;
    }
    // The final chunk is handed over even when its length is 0, because handoff_last is what makes
    // the destination finish its store. The source starts on its next item only when the
    // destination waits again.
    if (result == kDomainErrorNone) {
        HandChunkOver(source, destination, length, true);
        TransferStatusUI::EndFileXfer(source->status, kDomainErrorNone);
        partner_handoff(source, XFER_GET_START);
        return;
    }
    // Tested before the failure path, which would end the whole copy for the same result. The
    // destination has already opened its store by now, so it gets an empty last chunk with
    // relay_skip_file set and cleans up in StepSkippedFile.
    if (IsSkippableRefusal(source, result)) {
        destination->relay_skip_file = true;
        destination->relay_skip_step = 0;
        HandChunkOver(source, destination, 0, true);
        TransferStatusUI::EndFileXfer(source->status, result);
        partner_handoff(source, XFER_GET_START);
        return;
    }
    disable_fancy_transfers();
    // After XFER_GET_TRANSMITTING the command reports that the copy between servers failed; the
    // engine's result still reaches the status and the log through FailRelay.
    const DomainError reported =
        source->last_state == XFER_GET_TRANSMITTING ? kDomainErrorServerToServerFailed : result;
    const bool connectionFault = !EndsTheCopyQuietly(result);
    FailRelay(source, reported, result, "ftp_retrieve");
    // Comes after FailRelay, which still reads the server's message from the protocol.
    if (connectionFault) disconnect_window(source, false, false, true);
}

void StepSettingUp(TransferWindow* destination)
{
    // These belong to one file. The step runs from the top on each poll while the setup is in
    // progress, which loses nothing: the source retrieves no chunk until this window reaches
    // XFER_PUT_WAITING.
    destination->eol_state = false;
    destination->relayed_bytes = 0;
    destination->relay_skip_file = false;
    const DomainError result = destination->protocol->ftp_store_setup(
        destination->cur_name.name, destination->binary_xfer, destination->macbin_xfer, destination->store_unique,
        destination->resume_upload, -1, &destination->resume_offset);
    if (InProgress(result)) return;
    if (result != kDomainErrorNone) {
        const std::string message = ServerMessage(destination);
        const DomainError reported =
            destination->last_state == XFER_PUT_STORING ? kDomainErrorServerToServerFailed : result;
        const int state = destination->ludra_state;
        command_done(destination, reported, message.c_str(), false, true);
        log_step_failure("ftp_store_setup", result, state);
        end_recursive_operation(destination, true, reported);
        return;
    }
    // Releases the source, which start_relay has parked with XFER_GET_RETRIEVING as its next
    // state.
    set_state(destination, XFER_PUT_WAITING);
}

// The line ends the destination wants for text from the source: CR LF from
// SFTP to FTP, the SFTP upload style from FTP to SFTP; 0 leaves them.
int16_t LineEndStyle(TransferWindow* destination)
{
    const TransferWindow* source = destination->partner;
    if (destination->binary_xfer || source == nullptr) return 0;
    const bool fromSFTP = source->connection_type == kSSHConnection;
    const bool toSFTP = destination->connection_type == kSSHConnection;
    if (fromSFTP && !toSFTP) return kLineEndingCRLF;
    // An upload style of 0 means none is set for SFTP, and the general NewLineStyle applies.
    if (toSFTP && !fromSFTP) return SFTPUploadTextEOLStyle.Get() != 0 ? SFTPUploadTextEOLStyle.Get() : NewLineStyle.Get();
    return 0;
}

// What ftp_store returned for the chunk: the server's name, permissions.
void ApplyStoreAnswer(TransferWindow* destination, const char* name, int32_t permissions)
{
    // A name the entry cannot hold whole leaves it with the name sent.
    if (CodedFFname named = destination->cur_name; destination->store_unique && name[0] != '\0' && named.SetName(name))
        destination->cur_name = named;
    // Callers start permissions at 0, so without an answer from the server the entry keeps the
    // permissions copied from the source.
    if ((uint32_t(permissions) & kCodedPermissionsValid) == kCodedPermissionsValid) {
        destination->cur_name.permissions = uint32_t(permissions);
    }
}

// StepFileStart copies the source's entry into cur_name, so this is the date of the source's file.
int64_t DateToSet(TransferWindow* destination) { return DontPreserveDates.Get() ? 0 : destination->cur_name.ldate; }

// The clean-up of a skipped file: the opened store is aborted, then the
// empty file it made is deleted. A failure of either is only logged.
void StepSkippedFile(TransferWindow* destination)
{
    // relay_skip_step lives in the window because both calls may take several polls: once the
    // abort is over, step 1 keeps later polls from repeating it while the delete runs.
    if (destination->relay_skip_step == 0) {
        const DomainError result = destination->protocol->ftp_abort();
        if (InProgress(result)) return;
        if (result != kDomainErrorNone) log_step_failure("ftp_abort", result, destination->ludra_state);
        destination->relay_skip_step = 1;
    }
    const DomainError result = destination->protocol->ftp_delete(destination->cur_name.name);
    if (InProgress(result)) return;
    if (result != kDomainErrorNone) log_step_failure("ftp_delete", result, destination->ludra_state);
    destination->relay_skip_file = false;
    destination->relay_skip_step = 0;
    destination->upload_buffer.clear();
    set_state(destination, XFER_PUT_WAITING);
}

// Swaps only when the source's buffer is empty, as HandChunkOver left it, so no retrieved data is
// replaced.
void GiveBufferBack(TransferWindow* destination)
{
    TransferWindow* source = destination->partner;
    if (source != nullptr && source->upload_buffer.empty()) std::swap(source->upload_buffer, destination->upload_buffer);
}

void StepSending(TransferWindow* destination)
{
    if (destination->relay_skip_file) {
        StepSkippedFile(destination);
        return;
    }
    // The chunk and the state stay as they are, so the same chunk is tried again at the next poll.
    if (!destination->protocol->ftp_can_send()) {
        TransferStatusUI::SetTxferBuffered(destination->status, destination->protocol->ftp_bytes_unsent());
        clear_poll_again(destination);  // the engine wakes the window when it can take more
        return;
    }
    // Keeps the length between 0 and what the buffer holds, so the copy and the send below never
    // read past its end.
    const int64_t held = int64_t(destination->upload_buffer.size());
    const int64_t length = std::max<int64_t>(std::min<int64_t>(destination->handoff_length, held), 0);
    // The engine copies what it is given, so an unconverted chunk goes
    // straight from the pair's buffer.
    const char* data = destination->upload_buffer.data();
    int64_t size = length;
    // Declared outside the block because data may point into it until ftp_store has returned.
    std::string converted;
    const int16_t style = LineEndStyle(destination);
    // eol_state carries over from chunk to chunk of one file. An empty last chunk is converted
    // too, so that the converter is told the text has ended.
    if (style != 0 && (length > 0 || destination->handoff_last)) {
        Handle handle = NewHandle(long(length));
        if (handle != nullptr) {
            if (length > 0) std::memcpy(*handle, data, size_t(length));
            convertLineEndingsInHandle(handle, style, destination->eol_state, destination->handoff_last);
            converted.assign(*handle, size_t(GetHandleSize(handle)));
            DisposeHandle(handle);
            data = converted.data();
            // Conversion can change the length: "a", LF, "b" is 3 bytes and becomes 4 with CR LF.
            // The counts below use the size sent, not the size retrieved.
            size = int64_t(converted.size());
        }
    }
    char name[4096] = {};
    int32_t permissions = 0;
    int64_t resultDate = 0;
    const DomainError result =
        destination->protocol->ftp_store(data, size, 0, destination->handoff_last, name, int(sizeof name),
                                         &permissions, DateToSet(destination), &resultDate);
    if (!InProgress(result) && result != kDomainErrorNone) {
        FailRelay(destination, result, result, "ftp_store");
        return;
    }
    // Only after ftp_store, since data may point into this buffer, and before XFER_PUT_WAITING
    // lets the source retrieve into it again.
    GiveBufferBack(destination);
    ApplyStoreAnswer(destination, name, permissions);
    destination->relayed_bytes += size;
    TransferStatusUI::IncrementTxferCount(destination->status, size);
    TransferStatusUI::SetTxferBuffered(destination->status, destination->protocol->ftp_bytes_unsent());
    // A chunk that is not the last leads back to waiting even if the engine is still busy with it;
    // ftp_can_send holds back the next one. After the last chunk, a store still in progress is
    // finished by StepClosing.
    if (!destination->handoff_last) {
        set_state(destination, XFER_PUT_WAITING);
    } else if (result == kDomainErrorNone) {
        destination_file_done(destination, destination->relayed_bytes, resultDate);
    } else {
        set_state(destination, XFER_PUT_CLOSING);
    }
}

// Repeats ftp_store without data, with the last flag set, until the engine gives a final result.
// Nothing is added to relayed_bytes here, as StepSending has counted every chunk.
void StepClosing(TransferWindow* destination)
{
    char name[4096] = {};
    int32_t permissions = 0;
    int64_t resultDate = 0;
    const DomainError result = destination->protocol->ftp_store(nullptr, 0, 0, true, name, int(sizeof name),
                                                                &permissions, DateToSet(destination), &resultDate);
    TransferStatusUI::SetTxferBuffered(destination->status, destination->protocol->ftp_bytes_unsent());
    if (InProgress(result)) return;
    if (result != kDomainErrorNone) {
        FailRelay(destination, result, result, "ftp_store");
        return;
    }
    ApplyStoreAnswer(destination, name, permissions);
    destination_file_done(destination, destination->relayed_bytes, resultDate);
}

}  // namespace

// run_server_to_server_step tries these states last, so false means that no copy step owns the
// state.
bool run_relay_transfer_step(TransferWindow* tw)
{
    switch (tw->ludra_state) {
    case XFER_GET_RETRIEVING: StepRetrieving(tw); return true;
    case XFER_PUT_SETTING_UP: StepSettingUp(tw); return true;
    case XFER_PUT_SENDING: StepSending(tw); return true;
    case XFER_PUT_CLOSING: StepClosing(tw); return true;
    default: return false;
    }
}
