// What the engine and the windows ask of the preview window: whether it
// shows, closing it, and opening it on local files; and the engine's
// preview cache, installed at start-up.
#pragma once

#include <filesystem>
#include <vector>

bool QuickLookAvailable();
bool IsQuickLookShowing();
// Closes the preview, and only then refreshes every transfer window.
void CloseQuickLook();
// Files that cannot be made into a file URL are left out; an empty list
// opens the window on nothing.
void OpenQuickLook(const std::vector<std::filesystem::path>& files);

// The engine's preview services over the shared cache and preview window.
void InstallQuickLookPanel();
// At quit: every preview copy is deleted.
void DeleteQuickLookCopies();
