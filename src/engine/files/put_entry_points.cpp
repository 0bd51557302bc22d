/*
 * Turns the answer of a put panel, or a drop on a shortcut, into a request for the command
 * dispatcher. A panel is shown with a completion, and its answer comes back through one of the two
 * answer functions, which share the code that fills the request. A failed status then ends the
 * command in the window concerned; a drop returns its status to the caller instead.
 */
#include "engine/files/put_entry_points.h"

#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "engine/window/command_done.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/transfer_window.h"

namespace {

constexpr int32_t kUserCanceled = -128;

PutPanels& Panels()
{
    return InstalledService<PutPanels>::Get();
}

// Runs the answer's command; the window the dispatcher used, if any.
int32_t RunAnswer(TransferWindow* tw, const ItemAccessSpecConstPtr& spec, const PutPanelAnswer& answer,
                  TransferWindow** used)
{
    // The request only points to this list and to the answer's items, so the list is declared
    // outside the condition and lives until do_command returns.
    CodedFFnameList names;
    if (answer.as_name) names.Append(answer.name);
    CommandRequest request;
    request.command = answer.as_name ? cmd_PutAs : cmd_Put;
    request.window = tw;
    request.item = spec;
    request.names = answer.as_name ? &names : nullptr;
    request.files = &answer.items;
    request.flags = put_panel_flags(answer.format1, answer.format2, answer.store_unique, answer.resume);
    request.chosen_window = used;
    // The upload runs in the window it was chosen in, once that window is
    // free (another transfer, say, may still be running there).
    request.queue = tw != nullptr;
    return do_command(request);
}

void EndFailed(TransferWindow* tw, int32_t status)
{
    // Nothing is ended without a window, after success, or when the user cancelled.
    if (tw == nullptr || status == 0 || status == kUserCanceled) return;
    command_done(tw, DomainError::FromOSStatus(status), nullptr, false, false);
}

}  // namespace

uint64_t put_panel_flags(int format1, int format2, bool store_unique, bool resume)
{
    // Each format is masked to five bits and widened before the shift, since 31 << 27 does not fit
    // a signed 32-bit int. Formats 2 and 1 with resume give 0x800000 + 0x8000000 + 0x8000 =
    // 0x8808000.
    return (uint64_t(format1 & 31) << 22) | (uint64_t(format2 & 31) << 27) | (store_unique ? 0x100u : 0u) |
           (resume ? 0x8000u : 0u);
}

void do_put(TransferWindow* tw)
{
    ScopedErrorHandler handler(tw->error_handler);
    try {
        // The completion keeps the window's id, not its pointer: the window may be gone when the
        // answer comes, and the answer is then dropped.
        const uint32_t id = tw->window_id;
        Panels().put_panel_for_window(tw, [id](const PutPanelAnswer& answer) {
            if (TransferWindow* window = TransferWindowFromID(id)) put_panel_answer(window, answer);
        });
    } catch (...) {
        HandleCurrentException();
    }
}

void put_panel_answer(TransferWindow* tw, const PutPanelAnswer& answer)
{
    TransferWindow* used = nullptr;
    const int32_t status = RunAnswer(tw, nullptr, answer, &used);
    EndFailed(tw, status);
}

void do_put_to_shortcut(void* shortcut_window, const ItemAccessSpecConstPtr& spec)
{
    try {
        // The completion holds its own copy of the spec pointer, because the reference ends with
        // this call.
        Panels().put_panel_for_shortcut(shortcut_window, spec, [spec](const PutPanelAnswer& answer) {
            shortcut_put_panel_answer(spec, answer);
        });
    } catch (...) {
        HandleCurrentException();
    }
}

void shortcut_put_panel_answer(const ItemAccessSpecConstPtr& spec, const PutPanelAnswer& answer)
{
    // The dispatcher fills this in with the window it used; it stays null if it never got that
    // far.
    TransferWindow* used = nullptr;
    const int32_t status = RunAnswer(nullptr, spec, answer, &used);
    // A dispatch that failed before it had a window has nothing to end.
    EndFailed(used, status);
}

int32_t do_drop_on_shortcut(const ItemAccessSpecConstPtr& spec, const std::vector<std::filesystem::path>& items)
{
    CommandRequest request;
    request.command = cmd_Put;
    request.item = spec;
    request.files = &items;
    request.flags = 0;
    return do_command(request);
}
