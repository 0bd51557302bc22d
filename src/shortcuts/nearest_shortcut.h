// What the recent connections ask of the shortcut windows: the saved
// shortcut of the default shortcuts window nearest to a location, whose
// name then titles the recent entry. The shortcut windows derive from
// NearestShortcutServices and install their object at start-up; until then
// (and in programs without windows) no shortcut is ever found.
#pragma once

#include "model/remote_item_spec.h"
#include "shortcuts/shortcut.h"

#include <memory>

class NearestShortcutServices {
public:
    virtual ~NearestShortcutServices() = default;
    // The default shortcuts window's shortcut matching the location; empty
    // when none does or the preference "TransferWindowShowNearestShortcut"
    // is off.
    virtual ShortcutPtr FindNearestShortcut(const RemoteItemSpec& location) = 0;
};

// nullptr puts the quiet default (finds nothing) back.
void InstallNearestShortcutServices(std::shared_ptr<NearestShortcutServices> services);

ShortcutPtr FindNearestShortcut(const RemoteItemSpec& location);
