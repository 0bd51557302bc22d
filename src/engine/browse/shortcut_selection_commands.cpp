/*
 * Turns each shortcut into a coded URL and then a location, whose name becomes the entry and whose
 * parent becomes the folder address of a name command. RunOnShortcuts either makes one
 * do_name_command request per shortcut or only gathers the entries for run_names_command. A
 * request that fails throws, which ends the loop; the two public functions catch that and show the
 * status without a transfer window.
 */
#include "engine/browse/shortcut_selection_commands.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/name_dialogs.h"
#include "engine/commands/commands.h"
#include "engine/connect/open_coded_url.h"
#include "engine/services/shortcuts_window_services.h"
#include "shortcuts/shortcut_conversions.h"

namespace {

// The three exceptions can act on a folder address alone, so an empty name passes for them and is
// an error for the other commands.
bool NeedsItemName(int32_t command)
{
    return command != cmd_ChangeFolder && command != cmd_Get && command != cmd_GetInfo;
}

}  // namespace

namespace {

// One command per shortcut in its folder, or (with ask) the names gathered
// for one asking step; false when the names are left to that step.
bool RunOnShortcuts(int32_t command, const std::vector<ShortcutPtr>& shortcuts, CodedFFnameList& names,
                    uint64_t flags, bool ask, const std::shared_ptr<const Utilities::ApplicationRef>& application)
{
    // Stays false with ask, and also when the list is empty or holds just null shortcuts;
    // selection_shortcuts_command goes on to run_names_command in these cases.
    bool ran = false;
    for (const ShortcutPtr& shortcut : shortcuts) {
        if (!shortcut) continue;
        const CodedURL record = CodedURLForShortcut(shortcut, true);
        RemoteItemSpecPtr location = RemoteItemSpecFromCodedURL(record);
        const std::string name = location->GetName();
        if (name.empty() && NeedsItemName(command)) {
            const std::string text = LocalizedString(
                "Error: the Uniform Resource Locator (URL) you provided does not include a filename, and this "
                "action requires a filename.",
                "URL with no filename entered in dialog error message");
            ReportError(0, text.c_str());
            // True keeps the caller from going on to the asking step after this error. Later
            // shortcuts are not run, while requests already made for earlier ones stand.
            return true;
        }
        const CodedFFname entry = CodedEntryOfRecord(record, name);
        // The list is shared by all requests: without this the second shortcut's request would
        // also carry the first one's entry, though its folder may be another.
        if (!ask) names.RemoveAll();
        names.Append(entry);
        // A location without a parent serves as its own folder.
        if (RemoteItemSpecPtr parent = location->GetParent()) location = parent;
        if (ask) continue;
        const std::string folder = location->GetURLString(Utilities::encodingUTF8, true, false);
        NameCommand request;
        request.command = command;
        request.address = folder.c_str();
        request.names = &names;
        request.flags = flags;
        request.application = application;
        if (const int32_t status = do_name_command(request)) ThrowWithBacktrace(OSError(status));
        ran = true;
    }
    return ran;
}

void ReportStatusOfCurrentException()
{
    const int32_t status = OSStatusFromCurrentException();
    // A status of 0 shows no alert.
    if (status != 0) ReportTransferWindowError(status, nullptr);
}

}  // namespace

void selection_shortcuts_command(int32_t command, ShortcutListWindow* shortcuts, const std::set<int>& rows,
                                 uint64_t flags, bool ask,
                                 std::shared_ptr<const Utilities::ApplicationRef> application)
{
    try {
        CodedFFnameList names;
        const std::vector<ShortcutPtr> listed = GetShortcutsWindowServices().ShortcutsAtRows(shortcuts, rows);
        if (!RunOnShortcuts(command, listed, names, flags, ask, application))
            run_names_command(command, nullptr, shortcuts, rows, names, flags, ask, std::move(application));
    } catch (...) {
        ReportStatusOfCurrentException();
    }
}

void shortcuts_command(int32_t command, const std::vector<ShortcutPtr>& shortcuts, uint64_t flags,
                       std::shared_ptr<const Utilities::ApplicationRef> application)
{
    try {
        CodedFFnameList names;
        RunOnShortcuts(command, shortcuts, names, flags, false, application);
    } catch (...) {
        ReportStatusOfCurrentException();
    }
}
