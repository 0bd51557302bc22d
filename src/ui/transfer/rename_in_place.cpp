#include "ui/transfer/rename_in_place.h"

#include "core/localized_string.h"
#include "engine/browse/name_commands.h"
#include "engine/commands/commands.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "ui/transfer/action_engine.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kNameTooLong = -37;  // bdNamErr

}  // namespace

void RenameEntryInPlace(TransferWindow* tw, int codedIndex, const std::string& text)
{
    if (tw == nullptr || !tw->file_list) return;
    CodedFFname old;
    if (!tw->file_list->Get(codedIndex + 1, old)) return;
    if (text == old.name) return;
    std::string name = text;
    std::replace(name.begin(), name.end(), '\r', ' ');
    std::replace(name.begin(), name.end(), '\n', ' ');
    // No name is no rename, and a '/' would move the entry into another
    // folder: the list keeps the old name and the server is asked nothing.
    if (name.empty() || name.find('/') != std::string::npos) return;
    if (name.size() >= sizeof old.name) {
        ReportCommandError(tw, kNameTooLong,
                           LocalizedString("The name is too long: names are limited to 511 bytes.",
                                           "In-place rename error: the new name is too long"));
        return;
    }
    CodedFFname renamed = old;
    std::memset(renamed.name, 0, sizeof renamed.name);
    std::memcpy(renamed.name, name.data(), name.size());
    CodedFFnameList names;
    names.Append(old);
    names.Append(renamed);
    NameCommand command;
    command.command = cmd_Rename;
    command.window = tw;
    command.names = &names;
    if (const int32_t status = ActionEngine().RunNameCommand(command); status != 0)
        ReportCommandError(tw, status, std::string());
}
