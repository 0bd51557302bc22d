/*
 * Turns the list's selection into the arguments of the droplet save sheet, giving up silently when
 * a piece is missing.
 */
#include "ui/shortcuts/shortcut_list_saving.h"

#include "prefs/preferences_table.h"
#include "ui/shortcuts/droplets.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"

namespace ShortcutListSaving {

void saveShortcut(ShortcutListWindowController& window)
{
    BookmarkWindowIterator selected(window.bw(), true);
    const ShortcutPtr shortcut = selected.Next();
    if (!shortcut) return;
    const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
    // A shortcut without a remote location has no address to save, so no sheet opens.
    if (!location) return;
    RunSaveDropletShortcutPanel(&window, location->GetURLString(Utilities::encodingUTF8, false, false),
                                shortcut->GetName(), DefaultBinaryUploadFormat.Get());
}

}  // namespace ShortcutListSaving
