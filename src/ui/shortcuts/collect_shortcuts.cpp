/*
 * Turns selected table rows into wrapped shortcuts, in row order and without repeats.
 */
#include "ui/shortcuts/collect_shortcuts.h"

#include "ui/shortcuts/shortcut_list_window_controller.h"

#include <algorithm>

std::unique_ptr<ShortcutArrayWrapper> collectShortcutsFromSelection(const ShortcutListWindowController& window,
                                                                    const ShortcutRows& rows, bool preferWebURLs)
{
    ShortcutRows ascending = rows;
    std::sort(ascending.begin(), ascending.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first: {4, 1, 4}
    // becomes {1, 4}.
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    std::vector<ShortcutWrapper> wrappers;
    wrappers.reserve(ascending.size());
    for (const uint32_t row : ascending) {
        // A row that no longer has a shortcut is skipped, so the result can be shorter than the
        // selection.
        if (ShortcutPtr shortcut = window.itemAtIndex(row)) wrappers.push_back(ShortcutWrapper::wrapperForShortcut(shortcut));
    }
    return ShortcutArrayWrapper::wrapperForShortcuts(std::move(wrappers), preferWebURLs);
}
