// What the engine asks of the shortcuts windows: the user's shortcuts in
// stored order, a shortcut's id and name, and the shortcuts at rows of a
// shortcut list window, which the engine only passes around as a handle. The shortcut windows derive
// from ShortcutsWindowServices and install their object; the quiet default
// knows no shortcuts, and takes ids and names from the shortcuts themselves.
#pragma once

#include "engine/services/installed_service.h"
#include "shortcuts/shortcut.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The handle of a shortcut list window as the engine holds it; the
// shortcut windows' own handle derives from it.
struct ShortcutListWindow {};

class ShortcutsWindowServices {
public:
    virtual ~ShortcutsWindowServices() = default;
    // The collection of the default shortcuts window, in stored order.
    virtual std::vector<ShortcutPtr> DefaultShortcutsWindowShortcuts() { return {}; }
    virtual std::string GetID(const Shortcut& shortcut) { return shortcut.GetID(); }
    virtual std::string GetName(const Shortcut& shortcut) { return shortcut.GetName(); }
    // The window's shortcuts at the table rows (0-based), in row order.
    virtual std::vector<ShortcutPtr> ShortcutsAtRows(ShortcutListWindow*, const std::set<int>&) { return {}; }
    // The window's selected table rows now.
    virtual std::set<int> SelectedRows(ShortcutListWindow*) { return {}; }
    // A one-line text sheet on the list window; OK calls `answer` with the
    // text. False when the window cannot take one: the caller then asks
    // without a window.
    virtual bool AskTextSheet(ShortcutListWindow*, const std::string& /*prompt*/,
                              std::function<void(const std::string&)> /*answer*/)
    {
        return false;
    }
};

inline void InstallShortcutsWindowServices(std::unique_ptr<ShortcutsWindowServices> services)
{
    InstalledService<ShortcutsWindowServices>::Install(std::move(services));
}
inline ShortcutsWindowServices& GetShortcutsWindowServices()
{
    return InstalledService<ShortcutsWindowServices>::Get();
}
