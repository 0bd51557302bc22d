// Commands on the rows selected in a transfer window, and the sheets that
// ask for what a command still lacks: a typed name, the confirmation of a
// deletion. A shortcut-list window is an opaque handle; its shortcuts come
// from the shortcut windows' services.
#pragma once

#include "model/coded_ffname_list.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

struct TransferWindow;
struct ShortcutListWindow;
namespace Utilities {
class ApplicationRef;
}

// The command on the window's rows at `rows`, or on the shortcut window's
// selection; reports its own failures.
void do_selection_command(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts,
                          const std::set<int>& rows, uint64_t flags, bool ask,
                          std::shared_ptr<const Utilities::ApplicationRef> application);
// The same on the current selection; with neither window, the name sheet.
void do_selection_command_dlog(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts, uint64_t flags,
                               bool ask, std::shared_ptr<const Utilities::ApplicationRef> application);
void selection_rows_command(int32_t command, TransferWindow* tw, const std::set<int>& rows, uint64_t flags, bool ask,
                            std::shared_ptr<const Utilities::ApplicationRef> application);
// Runs the command on the names, or asks first (a deletion not yet
// confirmed, an empty list, `ask`).
void run_names_command(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts, const std::set<int>& rows,
                       const CodedFFnameList& names, uint64_t flags, bool ask,
                       std::shared_ptr<const Utilities::ApplicationRef> application);
// The sheet of what the command lacks: a name for get, get info and delete
// by name, or the confirmation of a deletion.
void do_fname_command_dlog(int32_t command, TransferWindow* tw, ShortcutListWindow* shortcuts,
                           const std::set<int>& rows, uint64_t flags, const CodedFFnameList& names);
// The confirmation for items dragged from the listing to the Trash.
void confirm_delete_items(TransferWindow* tw, int16_t count, int16_t code, const std::string& name,
                          std::function<void()> confirmed);
// Copies the items at the rows within their folder: the two halves of a
// server-to-server copy, destination first.
void do_duplicate(TransferWindow* tw, const std::set<int>& rows);
