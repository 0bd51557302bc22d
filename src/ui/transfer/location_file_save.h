// Saving a shortcut of a transfer window's entries: a droplet for the
// folder (nothing selected, or one folder), else a location file that a
// file manager opens, holding the address of each entry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

struct TransferWindow;
class TransferWindowController;

// `rows` are listing indexes (1-based).
void SaveShortcutForRows(TransferWindowController& window, TransferWindow* tw, const std::set<int>& rows);
// The default name: "<entry> shortcut" for one entry, else "<host> shortcut".
std::string DefaultShortcutName(TransferWindow* tw, const std::set<int>& rows);
// Writes the location file of the entries (the folder when none) in the
// folder under the name; the status of the first step that failed, or 0.
int32_t SaveOldStyleShortcut(TransferWindow* tw, const std::set<int>& rows, const std::filesystem::path& folder,
                             const std::string& name, bool overwrite);
