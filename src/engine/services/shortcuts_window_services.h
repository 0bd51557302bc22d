// What the engine asks of the shortcuts window: the user's shortcuts in
// stored order, and a shortcut's id and name. The shortcuts library derives
// from ShortcutsWindowServices and installs its object; the quiet default
// knows no shortcuts.
#pragma once

#include "engine/services/installed_service.h"

#include <memory>
#include <string>
#include <vector>

class Shortcut;
using ShortcutPtr = std::shared_ptr<Shortcut>;

class ShortcutsWindowServices {
public:
    virtual ~ShortcutsWindowServices() = default;
    // The collection of the default shortcuts window, in stored order.
    virtual std::vector<ShortcutPtr> DefaultShortcutsWindowShortcuts() { return {}; }
    virtual std::string GetID(const Shortcut&) { return {}; }
    virtual std::string GetName(const Shortcut&) { return {}; }
};

inline void InstallShortcutsWindowServices(std::unique_ptr<ShortcutsWindowServices> services)
{
    InstalledService<ShortcutsWindowServices>::Install(std::move(services));
}
inline ShortcutsWindowServices& GetShortcutsWindowServices()
{
    return InstalledService<ShortcutsWindowServices>::Get();
}
