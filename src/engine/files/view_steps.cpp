// Viewing a file as text in a window of its own, and the server's verbose
// listing of a folder in such a window.
#include "engine/files/file_transfer_steps.h"

#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/window/disconnect.h"
#include "engine/window/engine_clock.h"
#include "engine/files/file_transfer_common.h"
#include "engine/window/idle.h"
#include "engine/window/poll_step.h"
#include "engine/window/step_families.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"

#include <cstdlib>

using namespace WindowState;

namespace {

// How many ticks one poll may go on reading a listing before it lets other work run.
constexpr uint32_t kListingTicksPerPoll = 45;

void ReleaseViewWindow(TransferWindow* tw, bool show)
{
    // With show false the window is let go without being brought up, which is how failed views
    // end. The reference is cleared in both cases, so the next file starts without one.
    if (show && tw->view_window) {
        TextWindowRef::ScrollToBeginning(tw->view_window);
        SetWindowThingVisible(tw->view_window, true);
        ShowWindowThing(tw->view_window);
    }
    tw->view_window = TextWindowRef();
    tw->view_window_valid = false;
}

// Line ends become carriage returns in place: LF and CR LF give one CR. A
// CR at the end of a chunk that is not the last waits for the next chunk,
// which may start with its LF. Returns the bytes kept.
int64_t FoldLineEnds(char* bytes, int64_t count, bool last, bool& pendingCR)
{
    // Writing in place works because out never passes in. The five bytes a CR LF b LF become a CR
    // b CR, and 4 is returned. A chunk a b CR that is not the last returns 2 with pendingCR set,
    // and the caller puts that CR in front of the next chunk.
    int64_t out = 0;
    pendingCR = false;
    for (int64_t in = 0; in < count; ++in) {
        const char c = bytes[in];
        if (c == '\r') {
            if (in + 1 < count) {
                if (bytes[in + 1] == '\n') ++in;
            } else if (!last) {
                pendingCR = true;
                break;
            }
            bytes[out++] = '\r';
        } else if (c == '\n') {
            bytes[out++] = '\r';
        } else {
            bytes[out++] = c;
        }
    }
    return out;
}

void FailView(TransferWindow* tw, DomainError result, const char* operation)
{
    TransferStatusUI::EndFileXfer(tw->status, result);
    TransferStatusUI::EndTransfer(tw->status, result);
    ReleaseViewWindow(tw, false);
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    command_done(tw, result, message.c_str(), false, false);
    log_step_failure(operation, result, tw->ludra_state);
    // An error that concerns only the file leaves the connection open; other errors close it.
    if (is_file_level_error(result)) {
        go_idle(tw, false);
    } else {
        disconnect_window(tw, false, false, false);
    }
}

}  // namespace

bool view_uses_text_window(TransferWindow* tw)
{
    const uint64_t flags = tw->cmd_flags;
    // Bit 0x100000000 must be set and bit 0x4 clear. With bit 0x10 as well, media names are kept
    // out: flags 0x100000010 give true for a text file and false for an image.
    if ((flags & 0x100000000ULL) == 0 || (flags & 0x4) != 0) return false;
    return (flags & 0x10) == 0 || !is_media_name(tw, tw->cur_name.name);
}

void step_view_file_start(TransferWindow* tw)
{
    if (!view_uses_text_window(tw)) {
        // Files that do not go into a text window are handed to the edit steps before anything is
        // set up here.
        set_state(tw, EDIT_START);
        return;
    }
    tw->binary_xfer = false;
    tw->macbin_xfer = false;
    tw->view_window = TextWindowRef();
    TextWindowRef::Create(tw->view_window);
    // Without a window there is nowhere to put the text, so the command ends before a retrieval
    // starts.
    if (!tw->view_window) {
        command_done(tw, DomainError::FromOSStatus(-108), nullptr, false, false);
        cancel_command(tw);
        return;
    }
    SetWindowThingTitle(tw->view_window, tw->cur_name.name);
    tw->view_window_valid = true;
    tw->xfer_bytes = 0;
    tw->xfer_unsent = 0;
    TransferStatusUI::StartFileXfer(tw->status, tw->cur_name.name, 0, false);
    TransferStatusUI::SetFormat(tw->status, 1);
    tw->awaiting_attention = false;
    // A CR held back from an earlier file must not appear at the start of this one.
    tw->view_pending_cr = false;
    set_state(tw, VIEW_FILE_RETRIEVING);
}

void step_view_file_retrieving(TransferWindow* tw)
{
    char* buffer = transfer_buffer(tw, kTransferBufferSize);
    const int64_t held = tw->view_pending_cr ? 1 : 0;
    // The CR held back from the last chunk goes in front of the new bytes, so that it meets an LF
    // they may start with. The room offered to the engine shrinks by that one byte.
    if (held) buffer[0] = '\r';
    int64_t count = kTransferBufferSize - held;
    int64_t approximate = 0;
    int64_t total = -1;
    bool arrived = false;
    const DomainError result = tw->protocol->ftp_retrieve(tw->cur_name.name, false, false, buffer + held, 0, &count,
                                                          &approximate, &total, &arrived, false);
    // The fold below reads this many bytes of the buffer, so a count outside the room offered is
    // taken as zero.
    if (count < 0 || count > kTransferBufferSize - held) count = 0;
    if (result.GetCode() != 0 && !result.IsInProgress()) {
        FailView(tw, result, "ftp_retrieve");
        return;
    }
    if (approximate != 0) TransferStatusUI::SetApproxSize(tw->status, approximate);
    const bool last = result.GetCode() == 0;
    bool pending = false;
    // With a CR held and the new bytes LF x, the buffer reads CR LF x and folds to CR x: one line
    // end, not two. If the file ends with nothing after the held CR, that CR is written now.
    const int64_t kept = FoldLineEnds(buffer, held + count, last, pending);
    if (held + count > 0) {
        // A CR held back is counted when it is released. Chunks of 3 bytes ending in CR and then 2
        // bytes add 2 and 3 here, the same 5 that xfer_bytes gets as 3 and 2.
        TransferStatusUI::IncrementTxferCount(tw->status, count + held - (pending ? 1 : 0));
        tw->xfer_bytes += count;
    }
    tw->view_pending_cr = pending;
    if (kept > 0) TextWindowRef::Append(tw->view_window, buffer, size_t(kept));
    if (!last) {
        // Nothing came in, so an immediate new poll would only spin.
        if (!arrived && count == 0) clear_poll_again(tw);
        return;
    }
    TransferStatusUI::EndFileXfer(tw->status, kDomainErrorNone);
    ReleaseViewWindow(tw, true);
    // With another name to view, the start step runs again and makes a new window for it.
    if (take_next_name(tw)) {
        set_state(tw, VIEW_FILE_START);
        return;
    }
    end_command_successfully(tw);
}

void step_view_getting_list(TransferWindow* tw)
{
    const uint32_t start = EngineTickCount();
    DomainError result;
    // Reads pieces of the listing until it ends, fails, has nothing ready or uses up the poll's
    // ticks. Each piece is appended at once, so the view window must exist before this step runs.
    for (;;) {
        char* text = nullptr;
        result = tw->protocol->ftp_verbose_list(tw->cur_name.name, &text);
        const bool ok = result.GetCode() == 0 || result.IsInProgress();
        if (text != nullptr) {
            if (ok) {
                std::string lines(text);
                for (char& c : lines) {
                    if (c == '\n') c = '\r';
                }
                TextWindowRef::Append(tw->view_window, lines.data(), lines.size());
            }
            // The text belongs to this step once returned, and it is freed after a failure too.
            std::free(text);
        }
        if (!ok || text == nullptr || !result.IsInProgress()) break;
        // The unsigned difference stays right when the tick count wraps past zero.
        if (EngineTickCount() - start >= kListingTicksPerPoll) break;
    }
    // The state is unchanged, so the next poll goes on with the listing.
    if (result.IsInProgress()) return;
    if (result.GetCode() == 0) {
        ReleaseViewWindow(tw, true);
        end_command_successfully(tw);
        return;
    }
    // Lines already appended are dropped with the window, so a partial listing is not shown. The
    // window then goes idle and is not disconnected here, whatever the error.
    ReleaseViewWindow(tw, false);
    const std::string message = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    command_done(tw, result, message.c_str(), false, false);
    log_step_failure("ftp_verbose_list", result, tw->ludra_state);
    go_idle(tw, false);
}
