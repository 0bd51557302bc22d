/*
 * Runs commands on selected rows or shortcuts, and asks first when something is missing. A
 * selection becomes a list of names, and run_names_command either sends that list through
 * do_name_command or opens a sheet through do_fname_command_dlog. The answer to a sheet comes back
 * later through a callback, which starts the command afresh with the typed text or with the mark
 * that the deletion is confirmed. Callbacks therefore keep a window's id and look the window up
 * again. Duplicating takes a path of its own: it starts two linked commands and asks nothing.
 */
#include "engine/browse/name_dialogs.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/browse/editor_choices.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/selection.h"
#include "engine/browse/shortcut_selection_commands.h"
#include "engine/browse/typed_names.h"
#include "engine/services/shortcuts_window_services.h"
#include "engine/services/window_glue.h"

#include <boost/format.hpp>

namespace {

// Puts the name in place of %1%. With the error bits off, a translation that lacks %1% yields its
// text without the name, where boost::format would otherwise throw for the surplus argument.
std::string Format(const std::string& text, const std::string& name)
{
    boost::format format(text);
    format.exceptions(boost::io::no_error_bits);
    return (format % name).str();
}

// The text sheet on the transfer window, else on the shortcut list window
// the command came from, else the window of its own, which asks again while
// `accept` refuses the text.
void AskText(TransferWindow* tw, ShortcutListWindow* shortcuts, const std::string& prompt,
             const std::function<bool(const std::string&)>& accept)
{
    // The sheets get this wrapper, which drops the result of accept. Only the separate window
    // receives accept itself, as it needs the result to decide whether to ask again.
    auto answer = [accept](const std::string& text) { accept(text); };
    if (tw != nullptr) {
        GetTransferWindowGlue().AskTextSheet(tw, prompt, std::string(), answer);
    } else if (shortcuts == nullptr || !GetShortcutsWindowServices().AskTextSheet(shortcuts, prompt, answer)) {
        GetTransferWindowGlue().ShowEnterLongNameSheetForCommand(prompt, accept);
    }
}

// The typed name runs the command: in the window, or by address.
void AskForName(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts, uint64_t flags,
                const std::string& prompt)
{
    // The text arrives after this function has returned, so the lambda holds the window's id
    // instead of its pointer and looks the window up when it runs. An id of 0 stands for no window
    // and passes null on. The returned bool tells the separate window whether the text was taken.
    auto accept = [command, id = tw != nullptr ? tw->window_id : 0, flags](const std::string& text) {
        return do_typed_name_command(command, id != 0 ? TransferWindowFromID(id) : nullptr, flags, text, nullptr);
    };
    AskText(tw, shortcuts, prompt, accept);
}

// Chooses the wording by number and kind, then leaves the deletion to the button's callback. A
// single entry that is not coded as a folder gets the file wording, whatever its code; anything
// but exactly one name gets the wording for several items.
void ConfirmDeletion(TransferWindow* tw, ShortcutListWindow* shortcuts, const std::set<int>& rows,
                     const CodedFFnameList& names)
{
    std::string message;
    std::string explanation;
    CodedFFname entry;
    if (names.Count() == 1 && names.Get(1, entry)) {
        if (entry.code == FOLDER_FF_CODE) {
            message = Format(LocalizedString("Are you sure you want to delete the folder \"%1%\" and all its contents?",
                                             "Delete one folder confirmation message; %1% = folder name"),
                             entry.name);
            explanation = LocalizedString("This action cannot be undone. The folder and its contents will be "
                                          "permanently deleted from the server.",
                                          "Delete one folder confirmation explanation");
        } else {
            message = Format(LocalizedString("Are you sure you want to delete the file \"%1%\"?",
                                             "Delete one file confirmation message; %1% = file name"),
                             entry.name);
            explanation = LocalizedString("This action cannot be undone. The file will be permanently deleted from "
                                          "the server.",
                                          "Delete one file confirmation explanation");
        }
    } else {
        message = LocalizedString("Are you sure you want to delete the selected items?",
                                  "Delete several items confirmation message");
        explanation = LocalizedString("This action cannot be undone. The selected items and their contents will be "
                                      "permanently deleted from the server.",
                                      "Delete several items confirmation explanation");
    }
    const uint32_t id = tw != nullptr ? tw->window_id : 0;
    // The button goes back in through do_selection_command. There delete_without_dialog makes
    // run_names_command treat the deletion as confirmed; without that flag it would open this same
    // sheet again.
    GetTransferWindowGlue().ConfirmAlertSheet(
        tw, message, explanation, LocalizedString("Delete", "Delete confirmation button title"),
        [id, shortcuts, rows] {
            // Only the confirmation mark: no other flag of the first request.
            do_selection_command(cmd_Delete, id != 0 ? TransferWindowFromID(id) : nullptr, shortcuts, rows,
                                 cmd_flag::delete_without_dialog, false, nullptr);
        });
}

}  // namespace

// Picks the question by command. For deleting and editing, the flag name_dialog_shown decides
// between asking for a name and asking about the names already at hand; get and get info ask for a
// name in either case and ignore rows and names. A command without a question is written to the
// transcript and nothing else happens.
void do_fname_command_dlog(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts,
                           const std::set<int>& rows, uint64_t flags, const CodedFFnameList& names)
{
    switch (command) {
    case cmd_Get:
        // With a transfer window the prompt asks for an item's name; without one there is no
        // server to look on, so it asks for a URL.
        AskForName(cmd_Get, tw, shortcuts, flags,
                   tw != nullptr ? LocalizedString("Get item named:", "Get by name sheet prompt")
                                 : LocalizedString("Get items at URL:", "Get by URL sheet prompt"));
        break;
    case cmd_GetInfo:
        AskForName(cmd_GetInfo, tw, shortcuts, flags,
                   LocalizedString("Get info for:", "Get Info by name sheet prompt"));
        break;
    case cmd_Delete:
        if ((flags & cmd_flag::name_dialog_shown) != 0) {
            AskForName(cmd_Delete, tw, shortcuts, flags,
                       LocalizedString("Delete the file named:", "Delete by name sheet prompt"));
        } else {
            ConfirmDeletion(tw, shortcuts, rows, names);
        }
        break;
    case cmd_Edit:
        if ((flags & cmd_flag::name_dialog_shown) != 0) {
            // This flag changes just the prompt here; it stays in flags and reaches
            // edit_typed_name with the others.
            const bool newFile = (flags & cmd_flag::edit_empty_when_missing) != 0;
            // This answer returns true for any text, so the separate window never asks a second
            // time, unlike the one from AskForName.
            auto answer = [id = tw != nullptr ? tw->window_id : 0, flags](const std::string& text) {
                // The typed text now supplies the name, so the mark that one has to be asked for
                // is removed before the command goes on.
                edit_typed_name(id != 0 ? TransferWindowFromID(id) : nullptr, text,
                                flags & ~cmd_flag::name_dialog_shown);
                return true;
            };
            const std::string prompt = newFile ? LocalizedString("Edit new text file:", "Edit new file sheet prompt")
                                               : LocalizedString("Edit file:", "Edit by name sheet prompt");
            AskText(tw, shortcuts, prompt, answer);
        } else {
            // The names are known at this point; what is asked for is the editor to open them
            // with.
            ask_editor_for_names(tw, flags, names);
        }
        break;
    default:
        tprintf("do_fname_command_dlog: nothing to ask for command %d\n", int(command));
        break;
    }
}

// Deletes nothing itself: the work lies in `confirmed`, which is moved into the sheet as its
// button callback. From two items on, code and name are ignored. A single item gets the wording
// for a file or a folder, or a neutral one when its code fits neither. The sheet has no
// explanation text.
void confirm_delete_items(TransferWindow* tw, int16_t count, int16_t code, const std::string& name,
                          std::function<void()> confirmed)
{
    std::string message;
    if (count >= 2) {
        message = LocalizedString("Are you sure you want to delete the selected items?",
                                  "Delete dragged items confirmation message");
    } else if (code == 2 || code == DOC_FF_CODE) {
        message = Format(LocalizedString("Are you sure you want to delete the file \"%1%\"?",
                                         "Delete dragged file confirmation message; %1% = file name"),
                         name);
    } else if (code == FOLDER_FF_CODE) {
        message = Format(LocalizedString("Are you sure you want to delete the folder \"%1%\"?",
                                         "Delete dragged folder confirmation message; %1% = folder name"),
                         name);
    } else {
        message = Format(LocalizedString("Are you sure you want to delete \"%1%\"?",
                                         "Delete dragged item confirmation message; %1% = item name"),
                         name);
    }
    GetTransferWindowGlue().ConfirmAlertSheet(tw, message, std::string(),
                                              LocalizedString("Delete", "Delete confirmation button title"),
                                              std::move(confirmed));
}

// Runs at once only if there are names, nobody wants to ask, and the command is not an unconfirmed
// deletion. Example: cmd_Delete on three names with flags 0 opens the confirmation; its button
// comes back with delete_without_dialog set, and the same three conditions then let the command
// run. Both failures to run and failures to ask end in the catch block.
void run_names_command(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts, const std::set<int>& rows,
                       const CodedFFnameList& names, uint64_t flags, bool ask,
                       std::shared_ptr<const Utilities::ApplicationRef> application)
{
    try {
        // Editing each file with its type's editor asks when one has none.
        if (command == cmd_Edit && (flags & cmd_flag::edit_with_type_editor) != 0 && !application &&
            names_lack_editor(names))
            ask = true;
        const bool unconfirmedDeletion = command == cmd_Delete && (flags & cmd_flag::delete_without_dialog) == 0;
        if (!ask && names.Count() > 0 && !unconfirmedDeletion) {
            NameCommand request;
            request.command = command;
            request.window = tw;
            request.names = &names;
            request.flags = flags;
            request.application = application;
            const int32_t status = do_name_command(request);
            // do_name_command reports failure as a status, so it is thrown here to share the catch
            // block with real exceptions and be reported in one place.
            if (status != 0) ThrowWithBacktrace(OSError(status));
            return;
        }
        // An empty list adds name_dialog_shown, which makes deleting and editing ask for a name
        // instead of a confirmation or an editor.
        do_fname_command_dlog(command, tw, shortcuts, rows,
                              names.Count() == 0 ? flags | cmd_flag::name_dialog_shown : flags, names);
    } catch (...) {
        // A status of 0 from the exception means there is nothing to show, so no alert appears.
        const int32_t status = OSStatusFromCurrentException();
        if (status != 0) ReportTransferWindowError(status, nullptr);
    }
}

// Needs a transfer window, since the rows are positions in its listing. If they yield no names,
// run_names_command asks for one.
void selection_rows_command(int32_t command, TransferWindow* tw, const std::set<int>& rows, uint64_t flags, bool ask,
                            std::shared_ptr<const Utilities::ApplicationRef> application)
{
    CodedFFnameList names;
    get_names_at_indexes(tw, rows, names);
    run_names_command(command, tw, nullptr, rows, names, flags, ask, std::move(application));
}

// The transfer window takes precedence when both windows are given. With neither, nothing runs and
// nothing is reported; do_selection_command_dlog handles that case before it gets here.
void do_selection_command(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts,
                          const std::set<int>& rows, uint64_t flags, bool ask,
                          std::shared_ptr<const Utilities::ApplicationRef> application)
{
    if (tw != nullptr) {
        selection_rows_command(command, tw, rows, flags, ask, std::move(application));
    } else if (shortcuts != nullptr) {
        selection_shortcuts_command(command, shortcuts, rows, flags, ask, std::move(application));
    }
}

void do_selection_command_dlog(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts, uint64_t flags,
                               bool ask, std::shared_ptr<const Utilities::ApplicationRef> application)
{
    // No window means no selection to read, so the question is put directly, with empty rows and
    // names.
    if (tw == nullptr && shortcuts == nullptr) {
        do_fname_command_dlog(command, nullptr, nullptr, {}, flags, CodedFFnameList());
        return;
    }
    // The selection is read once here, and this set of rows is what the command and a later
    // confirmation work with.
    const std::set<int> rows = tw != nullptr ? GetTransferWindowGlue().SelectedRows(tw)
                                             : GetShortcutsWindowServices().SelectedRows(shortcuts);
    do_selection_command(command, tw, shortcuts, rows, flags, ask, std::move(application));
}

// Starts cmd_TransferPut with an empty list, then cmd_TransferGet with the names, both for the
// same window. The windows used for the two halves come back through chosen_window and are then
// made partners. The source is not started when the destination is refused.
void do_duplicate(TransferWindow* tw, const std::set<int>& rows)
{
    CodedFFnameList names;
    get_names_at_indexes(tw, rows, names);
    // The destination half has no names of its own, but its request still points to a list, an
    // empty one.
    const CodedFFnameList none;
    TransferWindow* destinationWindow = nullptr;
    TransferWindow* sourceWindow = nullptr;
    NameCommand destination;
    destination.command = cmd_TransferPut;
    destination.window = tw;
    destination.names = &none;
    destination.chosen_window = &destinationWindow;
    int32_t status = do_name_command(destination);
    if (status == 0) {
        NameCommand source;
        source.command = cmd_TransferGet;
        source.window = tw;
        source.names = &names;
        source.chosen_window = &sourceWindow;
        status = do_name_command(source);
    }
    // The two halves copy only as partners; a destination left without one
    // goes back to idle at its next step.
    if (status == 0 && destinationWindow != nullptr && sourceWindow != nullptr && destinationWindow != sourceWindow) {
        // The link is set in both directions, and only between two different windows, so that no
        // window becomes its own partner.
        destinationWindow->partner = sourceWindow;
        sourceWindow->partner = destinationWindow;
    }
    // One report serves both halves: status holds the destination's refusal, or else the result of
    // starting the source.
    if (status != 0) ReportCommandError(tw, status, std::string());
}
