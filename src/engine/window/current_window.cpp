/*
 * Holds one pointer, shared by the whole program, to the window whose step is running, and finds
 * or stores the default shortcut. The pointer must be cleared after a step before another window
 * is set, or Check logs a failed assertion and the new window replaces the old one.
 */
#include "engine/window/current_window.h"

#include "core/assertion.h"
#include "prefs/preferences_table.h"

#include <stdexcept>

namespace {

TransferWindow* sCurrentTransferWindow = nullptr;

// An assertion that logs its report and lets the caller go on.
void Check(bool condition, const char* text, const char* function)
{
    if (condition) return;
    try {
        AssertionFailed(text, function, __FILE__, __LINE__);
    } catch (const std::logic_error&) {
        // The report is written; carrying on is what the callers expect.
    }
}

}  // namespace

void SetCurrentTransferWindow(TransferWindow* current)
{
    Check(sCurrentTransferWindow == nullptr || current == nullptr, "sCurrentTransferWindow == 0 or inCurrent == 0",
          __func__);
    sCurrentTransferWindow = current;
}

TransferWindow* GetCurrentTransferWindow()
{
    Check(sCurrentTransferWindow != nullptr, "sCurrentTransferWindow != 0", __func__);
    return sCurrentTransferWindow;
}

ShortcutPtr GetDefaultShortcut()
{
    ShortcutsWindowServices& services = GetShortcutsWindowServices();
    const std::string wanted = DefaultShortcut.Get();
    const std::vector<ShortcutPtr> shortcuts = services.DefaultShortcutsWindowShortcuts();
    for (const ShortcutPtr& shortcut : shortcuts) {
        if (shortcut && services.GetID(*shortcut) == wanted) return shortcut;
    }
    // Names are tried only after every id has failed, so an id match late in the list beats an
    // earlier name match. If "7" is wanted, a shortcut with the id "7" wins over one listed before
    // it that is named "7".
    for (const ShortcutPtr& shortcut : shortcuts) {
        if (shortcut && services.GetName(*shortcut) == wanted) return shortcut;
    }
    return {};
}

void SetDefaultShortcut(const ShortcutPtr& shortcut)
{
    DefaultShortcut.Set(shortcut ? GetShortcutsWindowServices().GetID(*shortcut) : std::string());
}
