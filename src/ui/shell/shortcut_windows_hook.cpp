/*
 * Gives the application's frame one place to reach the shortcut windows, whichever implementation
 * is installed. Calls go through ShortcutWindows() to the object in the slot, and
 * InstallShortcutWindowsHook changes that object. Code that asks for the hook at each use, as
 * opening files does, picks up a later installation.
 */
#include "ui/shell/shortcut_windows_hook.h"

#include "core/service_slot.h"
#include "platform/system_log.h"

namespace {

void LogUnavailable(const std::string& what)
{
    platform::SystemLog(platform::kLogSubsystem, "shell", platform::LogLevel::Info,
                        what + ": no shortcut windows in this build");
}

class QuietShortcutWindows final : public ShortcutWindowsHook {
public:
    void PreloadDefaultShortcutsWindow() override {}
    bool DefaultShortcutsWindowExists() override { return false; }
    void ShowDefaultShortcutsWindow() override { LogUnavailable("Show the default shortcuts window"); }
    bool DefaultShortcutsWindowOnScreen() override { return false; }
    void ReloadDefaultShortcutsIfChanged() override {}
    int32_t ReloadDefaultShortcuts() override { return 0; }
    void OpenShortcutListDocument(const std::filesystem::path& file) override
    {
        LogUnavailable("Open the shortcut list " + file.string());
    }
    void OpenUntitledShortcutList(const ShortcutCollectionSavedDataPtr&) override
    {
        LogUnavailable("Open an untitled shortcut list");
    }
    void NewShortcut() override {}
};

Utilities::ServiceSlot<ShortcutWindowsHook>& Slot()
{
    return Utilities::StaticServiceSlot<ShortcutWindowsHook, QuietShortcutWindows>();
}

}  // namespace

ShortcutWindowsHook& ShortcutWindows()
{
    // The slot keeps the installed object for the run.
    return *Slot().Get();
}

void InstallShortcutWindowsHook(std::shared_ptr<ShortcutWindowsHook> hook) { Slot().Install(std::move(hook)); }
