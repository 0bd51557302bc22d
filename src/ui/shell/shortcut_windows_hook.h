// What the application's frame asks of the shortcut windows: the default
// shortcuts window (made at start-up without coming forward, shown, asked
// whether it is on screen, reloaded), shortcut list documents, and the
// editor of a new shortcut. Until the shortcut windows install theirs, a
// quiet stand-in answers: no window exists, and what would have opened one
// is logged.
#pragma once

#include "shortcuts/shortcut_collection_saved_data.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class QWidget;

class ShortcutWindowsHook {
public:
    virtual ~ShortcutWindowsHook() = default;
    virtual void PreloadDefaultShortcutsWindow() = 0;
    virtual bool DefaultShortcutsWindowExists() = 0;
    // The default shortcuts window's window once it is made; none before.
    virtual QWidget* DefaultShortcutsWindowIfMade() { return nullptr; }
    virtual void ShowDefaultShortcutsWindow() = 0;
    // Visible or minimised.
    virtual bool DefaultShortcutsWindowOnScreen() = 0;
    virtual void ReloadDefaultShortcutsIfChanged() = 0;
    // The reload's status (0 when the list read).
    virtual int32_t ReloadDefaultShortcuts() = 0;
    // Opens the file as a shortcut list document and shows it.
    virtual void OpenShortcutListDocument(const std::filesystem::path& file) = 0;
    // A new untitled document filled with the list and marked changed.
    virtual void OpenUntitledShortcutList(const ShortcutCollectionSavedDataPtr& list) = 0;
    // The editor of a new shortcut in the default shortcuts window.
    virtual void NewShortcut() = 0;
    // Before a quit: saves the shortcut list documents that save in place and
    // asks about each other one with unsaved changes; `reply` answers whether
    // the quit goes on (false: the user cancelled).
    virtual void ReviewUnsavedShortcutLists(std::function<void(bool quit)> reply) { reply(true); }
};

ShortcutWindowsHook& ShortcutWindows();
// nullptr puts the quiet stand-in back.
void InstallShortcutWindowsHook(std::shared_ptr<ShortcutWindowsHook> hook);
