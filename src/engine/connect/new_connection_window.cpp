/*
 * Shows the connect sheet on a given window or on a new numbered one, and passes its answer to
 * do_connect_cont. Only the window's id is kept while the sheet is open, so an answer that comes
 * after the window has gone connects nothing. A new window's number is held in a map from its
 * creation until the sheet is answered or cannot be shown.
 */
#include "engine/connect/new_connection_window.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "engine/commands/commands.h"
#include "engine/connect/connect.h"
#include "engine/connect/open_coded_url.h"
#include "engine/services/server_paths.h"
#include "engine/commands/do_command.h"
#include "engine/window/step_families.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <map>

namespace {

constexpr int32_t kMemFullErr = -108;

// Window id -> the number in its "New Connection %1%" title, while its
// connect sheet waits for an answer. Ids are never reused, so an entry
// never names another window.
std::map<uint32_t, int>& NewWindowNumbers()
{
    static auto* numbers = new std::map<uint32_t, int>;  // lives for the whole run
    return *numbers;
}

void AnswerConnectSheet(uint32_t windowID, const ItemAccessSpecConstOptionalPtr& item)
{
    // Freed before the window is looked up, so the number is given back even when the window no
    // longer exists.
    NewWindowNumbers().erase(windowID);
    TransferWindow* tw = TransferWindowFromID(windowID);
    if (tw == nullptr) return;
    try {
        do_connect_cont(
            tw, item, [](const ItemAccessSpecConstOptionalPtr&) {},
            [windowID] { close_if_unconnected(TransferWindowFromID(windowID)); });
    } catch (...) {
        const int32_t status = OSStatusFromCurrentException();
        if (status != 0) ReportCommandError(tw, status, std::string());
    }
}

}  // namespace

int next_new_window_number()
{
    int number = 1;
    // One above the highest number held, not the first gap: with 1 and 3 waiting the next is 4,
    // and with none it is 1.
    for (const auto& [id, taken] : NewWindowNumbers()) number = std::max(number, taken + 1);
    return number;
}

void new_connection_window(TransferWindow* tw, const std::optional<CodedURL>& record, DomainError error,
                           bool edit_username)
{
    // Declared outside the try block so that the handler can also reach a window made inside it.
    TransferWindow* window = tw;
    try {
        if (window == nullptr) {
            const int number = next_new_window_number();
            boost::format title("New Connection %1%");
            title % number;
            window = NewTitledTransferWindow(title.str(), DefaultTransferWindowFont.Get(),
                                             DefaultTransferWindowFontSize.Get(), TransferWindowPosition.Get());
            if (window == nullptr) ThrowWithBacktrace(OSError(kMemFullErr));
            // Entered only once the window exists, so a failed creation holds no number.
            NewWindowNumbers()[window->window_id] = number;
        }
        ItemAccessSpecConstOptionalPtr spec;
        if (record) spec = ItemAccessSpecFromCodedURL(*record).get_shared();
        ShowConnectSheet(window, spec, error, edit_username,
                         [id = window->window_id](const ItemAccessSpecConstOptionalPtr& item) {
                             AnswerConnectSheet(id, item);
                         });
    } catch (...) {
        const int32_t status = OSStatusFromCurrentException();
        if (status != 0) {
            ReportCommandError(window, status, std::string());
            // A window passed in by the caller is closed here too; it may have no entry in the
            // map, and erasing a missing key does nothing.
            if (window != nullptr) {
                NewWindowNumbers().erase(window->window_id);
                CloseTransferWindow(window);
            }
        }
    }
}

void new_connection_window(TransferWindow* tw, DomainError error)
{
    new_connection_window(tw, std::nullopt, error, false);
}

void open_shortcut_record(const CodedURL& record)
{
    if (const int32_t status = open_coded_url(record, false)) ReportTransferWindowError(status, nullptr);
}

void close_if_unconnected(TransferWindow* tw)
{
    // Null is accepted because the cancel callback looks the window up by id and may find none. In
    // any state but NOT_CONNECTED the window stays open.
    if (tw != nullptr && tw->ludra_state == WindowState::NOT_CONNECTED) CloseTransferWindow(tw);
}
