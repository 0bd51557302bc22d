/*
 * Finds an editor for remote names and runs the edit command with it: at once when a typed name
 * yields one, otherwise from a callback that receives the user's choice. Each callback carries the
 * window's id, not its pointer, and looks the window up again, because it may have closed
 * meanwhile. Id 0 means there was no window from the start, and the command runs with a null one;
 * a nonzero id that finds nothing drops the choice silently.
 */
#include "engine/browse/editor_choices.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/name_dialogs.h"
#include "engine/browse/typed_names.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/services/editor_picker_services.h"
#include "engine/services/file_type_services.h"
#include "engine/window/transfer_window.h"
#include "types/standard_types.h"

#include <memory>

namespace {

using Utilities::ApplicationRef;

AbstractType TypeOfName(const std::string& name)
{
    return AbstractType::TypeForFileName(name, StandardTypes::Data());
}

// The edit command on the names, in the window when it is still open.
void EditNamesWith(uint32_t windowId, const CodedFFnameList& names, uint64_t flags, const ApplicationRef& editor)
{
    try {
        NameCommand request;
        request.command = cmd_Edit;
        request.window = windowId != 0 ? TransferWindowFromID(windowId) : nullptr;
        if (windowId != 0 && request.window == nullptr) return;
        // Borrowed, not copied: the list must live until do_name_command returns, which the copy
        // inside the picker's callback ensures.
        request.names = &names;
        request.flags = flags | cmd_flag::edit_with_type_editor;
        request.application = std::make_shared<const ApplicationRef>(editor);
        const int32_t status = do_name_command(request);
        // Thrown so that a returned status and an exception from the command end in the same
        // report below; a status of 0 there shows nothing.
        if (status != 0) ThrowWithBacktrace(OSError(status));
    } catch (...) {
        const int32_t status = OSStatusFromCurrentException();
        if (status != 0) ReportTransferWindowError(status, nullptr);
    }
}

}  // namespace

bool names_lack_editor(const CodedFFnameList& names)
{
    // Entries count from 1. One that Get does not deliver is passed over, and an empty list gives
    // false.
    for (int index = 1; index <= names.Count(); ++index) {
        CodedFFname entry;
        if (names.Get(index, entry) && !GetFileTypeServices().EditorFor(entry.name)) return true;
    }
    return false;
}

void ask_editor_for_names(TransferWindow* tw, uint64_t flags, const CodedFFnameList& names)
{
    std::vector<AbstractType> types;
    for (int index = 1; index <= names.Count(); ++index) {
        CodedFFname entry;
        if (names.Get(index, entry)) types.push_back(TypeOfName(entry.name));
    }
    if (types.empty()) return;
    bool single = true;
    // Comparing neighbours is enough: types A, A, B give true, then false, so single ends false.
    // One type alone leaves it true.
    for (size_t index = 1; index < types.size(); ++index) single = single && types[index] == types[index - 1];
    const std::optional<ApplicationRef> shared = AbstractType::GetCommonEditor(types);
    const uint32_t id = tw != nullptr ? tw->window_id : 0;
    // The names are captured by value, since the choice may arrive after the caller's list is
    // gone.
    GetEditorPickerServices().ShowEditorPickerSheet(
        tw, types, single, shared,
        [id, names, flags](const ApplicationRef& editor) { EditNamesWith(id, names, flags, editor); });
}

void choose_editor_application(TransferWindow* tw, ShortcutListWindow* shortcuts, const std::set<int>& rows)
{
    const uint32_t id = tw != nullptr ? tw->window_id : 0;
    GetEditorPickerServices().ChooseEditorApplication(tw, [id, shortcuts, rows](const ApplicationRef& editor) {
        TransferWindow* window = id != 0 ? TransferWindowFromID(id) : nullptr;
        if (id != 0 && window == nullptr) return;
        do_selection_command(cmd_Edit, window, shortcuts, rows, cmd_flag::edit_with_type_editor, false,
                             std::make_shared<const ApplicationRef>(editor));
    });
}

void edit_typed_name(TransferWindow* tw, const std::string& name, uint64_t flags)
{
    try {
        const AbstractType type = TypeOfName(name);
        std::optional<ApplicationRef> editor;
        // Without the new-file mark the type's own editor is taken, whatever the type. With it,
        // only a type that conforms to text keeps its own; an image type, for example, gets the
        // editor of "txt".
        if ((flags & cmd_flag::edit_empty_when_missing) == 0 || type.ConformsTo(*StandardTypes::Text())) {
            editor = type.GetEditor();
        } else {
            editor = AbstractType::TypeForExtension("txt", StandardTypes::Data()).GetEditor();
        }
        const uint64_t editFlags = flags | cmd_flag::edit_with_type_editor;
        if (editor) {
            do_typed_name_command(cmd_Edit, tw, editFlags, name, std::make_shared<const ApplicationRef>(*editor));
            return;
        }
        // Neither way gave an editor. The picker is asked about the name's own type, even when the
        // "txt" editor was the one looked for.
        const uint32_t id = tw != nullptr ? tw->window_id : 0;
        GetEditorPickerServices().ShowEditorPickerSheetForType(
            tw, type, [id, name, editFlags](const ApplicationRef& chosen) {
                TransferWindow* window = id != 0 ? TransferWindowFromID(id) : nullptr;
                if (id != 0 && window == nullptr) return;
                do_typed_name_command(cmd_Edit, window, editFlags, name, std::make_shared<const ApplicationRef>(chosen));
            });
    } catch (...) {
        const int32_t status = OSStatusFromCurrentException();
        if (status != 0) ReportTransferWindowError(status, nullptr);
    }
}
