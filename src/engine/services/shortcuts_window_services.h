// What the engine asks of the shortcuts window: the user's shortcuts in
// stored order, and a shortcut's id and name. The shortcut windows derive
// from ShortcutsWindowServices and install their object; the quiet default
// knows no shortcuts, and takes ids and names from the shortcuts themselves.
#pragma once

#include "engine/services/installed_service.h"
#include "shortcuts/shortcut.h"

#include <memory>
#include <string>
#include <vector>

class ShortcutsWindowServices {
public:
    virtual ~ShortcutsWindowServices() = default;
    // The collection of the default shortcuts window, in stored order.
    virtual std::vector<ShortcutPtr> DefaultShortcutsWindowShortcuts() { return {}; }
    virtual std::string GetID(const Shortcut& shortcut) { return shortcut.GetID(); }
    virtual std::string GetName(const Shortcut& shortcut) { return shortcut.GetName(); }
};

inline void InstallShortcutsWindowServices(std::unique_ptr<ShortcutsWindowServices> services)
{
    InstalledService<ShortcutsWindowServices>::Install(std::move(services));
}
inline ShortcutsWindowServices& GetShortcutsWindowServices()
{
    return InstalledService<ShortcutsWindowServices>::Get();
}
