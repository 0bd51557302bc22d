/*
 * Turns a request to open a folder or address, or to go up one level, into a NameCommand and hands
 * it to do_name_command. do_change_dir reads its text first as a full address and otherwise as a
 * path in the given window, so the window matters for plain paths alone. The two functions treat a
 * non-zero status differently: do_change_dir throws it, do_go_to_parent reports it.
 */
#include "engine/browse/navigation.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/name_limits.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"

void do_change_dir(TransferWindow* tw, const std::string& path, bool may_be_file, bool refresh, bool new_window)
{
    // A window that is not connected counts as no window, so a plain path given with one ends in
    // the invalid URL error below.
    if (tw != nullptr && tw->ludra_state == WindowState::NOT_CONNECTED) tw = nullptr;
    if (!report_unsendable_text(path)) return;
    const RemoteItemSpecPtr spec = parse_address(path);
    CodedFFname entry;
    std::string address;
    if (spec) {
        // The address names its own server: the window is not used.
        if (!report_name_too_long(spec->GetName())) return;
        const RemoteItemSpecPtr parent = spec->GetParent();
        address = (parent ? *parent : *spec).GetURLString(Utilities::encodingUTF8, true, false);
        entry.SetName(spec->GetName().c_str());
        entry.authentication = uint8_t(LegacyAuthenticationOfSpec(spec->GetSecurityOptions()));
        entry.encrypt = 1;
        tw = nullptr;
    } else if (tw != nullptr) {
        if (!report_name_too_long(path)) return;
        entry.SetName(path.c_str());
        entry.authentication = uint8_t(tw->connection_type & 0xff);
        entry.encrypt = IsDataChannelProtected(tw) ? 1 : 0;
    } else {
        ReportError(0, LocalizedString("Error: the text you entered is not a valid FTP or SFTP Uniform Resource "
                                       "Locator (URL). See the \"Uniform Resource Locators\" topic in Ludra Help.",
                                       "Invalid URL entered error message")
                           .c_str());
        return;
    }
    // With may_be_file the item's kind stays open and the command is open-or-get; otherwise the
    // entry is declared a folder.
    entry.code = may_be_file ? UNKNOWN_FF_CODE : FOLDER_FF_CODE;
    CodedFFnameList names;
    names.Append(entry);
    NameCommand command;
    command.command = may_be_file ? cmd_OpenOrGet : cmd_ChangeFolder;
    command.window = tw;
    // The command only points at the local address string and name list, which live until this
    // function returns.
    command.address = spec ? address.c_str() : nullptr;
    command.names = &names;
    command.flags = refresh ? cmd_flag::refresh : 0;
    command.new_window = new_window;
    const int32_t status = do_name_command(command);
    if (status != 0) ThrowWithBacktrace(OSError(status));
}

void do_go_to_parent(TransferWindow* tw)
{
    NameCommand command;
    command.command = cmd_ParentFolder;
    command.window = tw;
    const int32_t status = do_name_command(command);
    if (status != 0) ReportCommandError(tw, status, std::string());
}
