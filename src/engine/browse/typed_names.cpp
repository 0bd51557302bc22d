/*
 * Resolves a typed text to one entry and a place to run in, then hands both to do_name_command.
 * The text is tried as a full address first, then as a special item on the connected window's
 * server, and last as a plain name in the window's folder. The first two give a folder address and
 * drop the window from the request; a plain name keeps the window and sends no address. Errors
 * shown on the way return false, and exceptions end in the handler of do_typed_name_command.
 */
#include "engine/browse/typed_names.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/error_handler.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "engine/commands/commands.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/name_limits.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "model/security_options.h"
#include "model/transfer_window_access.h"

#include <boost/make_shared.hpp>

namespace {

// An address of a folder on the window's server, with the password.
RemoteItemSpecPtr WindowFolder(TransferWindow* tw, const std::string& path)
{
    ItemAccessSpecPtr access = Deprecated::ItemAccessSpecForTransferWindowPath(tw, path, includePassword_Yes, true, true);
    return boost::const_pointer_cast<RemoteItemSpec>(access->GetRemoteItemSpec());
}

// ".", ".." and "/" on a server with Unix paths, and a path for the edit
// command: each names an item by address. None for a plain name, and none
// with `failed` set after the missing-parent error was shown.
RemoteItemSpecPtr SpecialItem(int32_t command, TransferWindow* tw, const std::string& text, bool& failed)
{
    TransferWindowGlue& glue = GetTransferWindowGlue();
    if (command == cmd_Get && (text == "." || text == "..") && glue.ServerUsesUnixPaths(tw)) {
        // Both "." and ".." start from the current folder: "." is that folder itself, ".." its
        // parent, which is null at the root.
        RemoteItemSpecPtr folder = WindowFolder(tw, tw->work_dir);
        if (text == ".") return folder;
        RemoteItemSpecPtr parent = folder->GetParent();
        if (!parent) {
            ReportCommandError(tw, 0,
                               LocalizedString("Error: the current folder does not have a parent folder.",
                                               "Typed .. at the root folder error message"));
            failed = true;
        }
        return parent;
    }
    if (command == cmd_Get && text == "/" && glue.ServerAcceptsUnixPaths(tw)) return WindowFolder(tw, "/");
    // The path is cut after its last slash: "/etc/hosts" gives the parent folder "/etc/" and the
    // name "hosts". A text that does not start with a slash, such as "sub/a.txt", is first joined
    // to the current folder, so the cut always has a slash to find when the joined path keeps the
    // one typed.
    if (command == cmd_Edit && text.find('/') != std::string::npos && glue.ServerAcceptsUnixPaths(tw)) {
        const std::string path = text[0] == '/' ? text : glue.JoinSubfolderPath(tw, tw->work_dir, text);
        RemoteItemSpecPtr parent = WindowFolder(tw, path.substr(0, path.rfind('/') + 1));
        return boost::make_shared<RemoteItemSpec>(parent, path.substr(path.rfind('/') + 1));
    }
    return {};
}

// Opening, getting and getting info also work on a folder that is given by its address with no
// name after it.
bool NeedsItemName(int32_t command)
{
    return command != cmd_ChangeFolder && command != cmd_Get && command != cmd_GetInfo;
}

bool RunTypedName(int32_t command, TransferWindow* tw, uint64_t flags, const std::string& text,
                  std::shared_ptr<const Utilities::ApplicationRef> application)
{
    // A window that is not connected counts as no window: it has no current folder to put a plain
    // name in, so the text must then be an address.
    TransferWindow* window = tw != nullptr && tw->ludra_state != WindowState::NOT_CONNECTED ? tw : nullptr;
    if (!report_unsendable_text(text)) return false;
    CodedFFname entry = CodedFFname::None();
    entry.size = -1;
    // Null means the text is not an address; only then is the window consulted.
    RemoteItemSpecPtr spec = parse_address(text);
    if (spec) {
        entry.authentication = uint8_t(LegacyAuthenticationOfSpec(spec->GetSecurityOptions()));
        entry.encrypt = 1;
    } else if (window != nullptr) {
        entry.authentication = uint8_t(window->connection_type & 0xff);
        entry.encrypt = window->encrypt_traffic ? 1 : 0;
        bool failed = false;
        spec = SpecialItem(command, window, text, failed);
        // A null spec alone would mean a plain name, and ".." at the root would be sent on as a
        // file name. The flag tells the two cases apart.
        if (failed) return false;
    }
    std::string folderAddress;
    if (spec) {
        const std::string name = spec->GetName();
        if (name.empty() && NeedsItemName(command)) {
            ReportError(0, LocalizedString("Error: the Uniform Resource Locator (URL) you provided does not include "
                                           "a filename, and this action requires a filename.",
                                           "URL with no filename entered in dialog error message")
                               .c_str());
            return false;
        }
        const RemoteItemSpecPtr parent = spec->GetParent();
        // A location without a parent, such as a server's root, is used as the folder itself.
        folderAddress = (parent ? *parent : *spec).GetURLString(Utilities::encodingUTF8, true, false);
        // Checked before SetName, so an entry is not built from a name that would have to be cut.
        if (!report_name_too_long(name) || !report_name_too_long(folderAddress)) return false;
        entry.SetName(name.c_str());
        window = nullptr;  // the dispatcher finds or opens the window at that folder
    } else if (window != nullptr) {
        if (!report_name_too_long(text)) return false;
        entry.SetName(text.c_str());
    } else {
        // Neither an address nor a window to use it in: the parse error says why.
        RemoteItemSpec(text, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
        return false;
    }
    CodedFFnameList names;
    names.Append(entry);
    NameCommand request;
    request.command = command;
    request.window = window;
    // The request holds plain pointers into folderAddress and names, so both must live until
    // do_name_command returns. A null address means the window's own folder.
    request.address = spec ? folderAddress.c_str() : nullptr;
    request.names = &names;
    request.flags = flags;
    request.application = std::move(application);
    const int32_t status = do_name_command(request);
    // A refused command joins the same path as other exceptions: it is reported by the caller's
    // handler and becomes false.
    if (status != 0) ThrowWithBacktrace(OSError(status));
    return true;
}

}  // namespace

bool do_typed_name_command(int32_t command, TransferWindow* tw, uint64_t flags, const std::string& text,
                           std::shared_ptr<const Utilities::ApplicationRef> application)
{
    try {
        return RunTypedName(command, tw, flags, text, std::move(application));
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
