// Opening a saved shortcut: its record becomes one command that shows the
// folder, or opens the folder holding the item and opens or downloads it,
// in a transfer window found or opened for the location.
#pragma once

#include "model/coded_url.h"
#include "model/remote_item_spec.h"
#include "shortcuts/shortcut.h"
#include "ui/shortcuts/bookmark_window.h"

#include <cstdint>

// 0, or the whole status of the failure (logged), never thrown.
int32_t OpenCodedURL(const CodedURL& record, bool newWindow);
// Raises the failure's status as an OSError for the caller to report.
void OpenShortcut(const ShortcutPtr& shortcut, bool newWindow);

// The list's shortcut (walked in stored order) whose location is the
// deepest folder holding the location, or the location itself; the first
// stored of equal ones. `exactMatch` becomes true for the location itself
// and is never set false. Empty when none, or when the preference
// "TransferWindowShowNearestShortcut" is off.
ShortcutPtr FindNearestShortcut(BookmarkWindow* window, const RemoteItemSpec& location, bool* exactMatch);
