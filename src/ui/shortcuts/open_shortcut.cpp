/*
 * Turns a shortcut into a CodedURL and hands it to the installed ShortcutActionEngine;
 * OpenShortcut raises any status other than 0 as an exception. The nearest-shortcut search
 * flattens the window's list and leaves the matching to FindNearestShortcutIn.
 */
#include "ui/shortcuts/open_shortcut.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "shortcuts/shortcut_conversions.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/transfer/window_title.h"

int32_t OpenCodedURL(const CodedURL& record, bool newWindow)
{
    return ShortcutActionEngine::Installed().OpenCodedURL(record, newWindow);
}

void OpenShortcut(const ShortcutPtr& shortcut, bool newWindow)
{
    if (const int32_t status = OpenCodedURL(CodedURLForShortcut(shortcut, true), newWindow))
        ThrowWithBacktrace(OSError(status));
}

ShortcutPtr FindNearestShortcut(BookmarkWindow* window, const RemoteItemSpec& location, bool* exactMatch)
{
    // Stays empty when the window yields no list; the search still runs on it.
    std::vector<ShortcutPtr> shortcuts;
    if (const ShortcutCollectionPtr list = BookmarkWindow::ShortcutsPtr(window)) {
        for (uint32_t index = 0; index < list->Count(); ++index)
            shortcuts.push_back(list->Get(index, ShortcutSortOrder()).get_shared());
    }
    return FindNearestShortcutIn(shortcuts, location, exactMatch);
}
