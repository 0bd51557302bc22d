/*
 * Turns items given by name into requests for the dispatcher and decides what a double-click on
 * the listing does. The double-click path reads the selected names and hands them to do_get_names
 * or do_change_dir, depending on their number, their codes and the Command key. Downloads are
 * packed into a NameCommand and go through do_name_command, which turns exceptions into a status.
 * Exceptions on the way there, such as a refused folder change, rise to do_double_click, which
 * passes them to the window.
 */
#include "engine/browse/name_commands.h"

#include "core/exception_logging.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/browse/name_limits.h"
#include "engine/browse/navigation.h"
#include "engine/browse/selection.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "model/item_access_spec.h"
#include "prefs/preferences_table.h"

#include <boost/make_shared.hpp>

namespace {
void open_or_get_selection(TransferWindow* tw, bool command_key);
}

int32_t do_name_command(const NameCommand& command)
{
    try {
        CommandRequest request;
        request.command = command.command;
        request.window = command.window;
        // Text that does not parse leaves request.item unset, exactly as if no address had been
        // given.
        if (command.address != nullptr) {
            if (RemoteItemSpecPtr spec = parse_address(command.address))
                request.item = boost::make_shared<ItemAccessSpec>(spec, SessionOptions());
        }
        request.names = command.names;
        request.files = command.files;
        request.flags = command.flags;
        request.application = command.application;
        request.from_event = command.from_event;
        request.chosen_window = command.chosen_window;
        request.new_window = command.new_window;
        request.queue = command.queue;
        return do_command(request);
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}

void do_get_names(TransferWindow* tw, const CodedFFnameList& names, bool new_window)
{
    if (names.Count() == 0) {
        GetTransferWindowGlue().ShowGetByNameSheet(tw);
        return;
    }
    NameCommand command;
    command.command = cmd_Get;
    command.window = tw;
    command.names = &names;
    command.flags = encode_download_args(false, false, true, false, false);
    command.new_window = new_window;
    const int32_t status = do_name_command(command);
    if (status != 0) ReportCommandError(tw, status, std::string());
}

void do_double_click(TransferWindow* tw, bool command_key)
{
    try {
        open_or_get_selection(tw, command_key);
    } catch (...) {
        GetTransferWindowGlue().HandleWindowException(tw);
    }
}

namespace {

void open_or_get_selection(TransferWindow* tw, bool command_key)
{
    CodedFFnameList names;
    get_selected_names(tw, names);
    if (names.Count() == 0) {
        GetTransferWindowGlue().ShowGetByNameSheet(tw);
        return;
    }
    CodedFFname entry;
    if (names.Count() >= 2) {
        // Without the Command key several items go into one download, folders included.
        if (!command_key) {
            do_get_names(tw, names, false);
            return;
        }
        // With the Command key, of folder a and files b and c, a opens in its own window, while b
        // and c are gathered into one download.
        CodedFFnameList others;
        // Indexes start at 1; Get answers false past the last entry, which ends the loop.
        for (int index = 1; names.Get(index, entry); ++index) {
            if (entry.code == FOLDER_FF_CODE) {
                do_change_dir(tw, entry.name, false, false, true);
            } else {
                others.Append(entry);
            }
        }
        if (others.Count() > 0) do_get_names(tw, others, true);
        return;
    }
    names.Get(1, entry);
    if (entry.code == DOC_FF_CODE || (entry.code == UNKNOWN_FF_CODE && MysteryItemsAreFiles.Get())) {
        do_get_names(tw, names, command_key);
        return;
    }
    // An item not known to be a folder goes in with may_be_file, so it is downloaded if it turns
    // out to be none.
    do_change_dir(tw, entry.name, entry.code != FOLDER_FF_CODE, false, command_key);
}

}  // namespace
