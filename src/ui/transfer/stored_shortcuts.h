// The shortcut collection the transfer windows consult while the program
// has no shortcuts window of its own: the user's stored shortcut list, read
// once on first use and kept for the session.
#pragma once

// Installs it as the engine's shortcuts-window services.
void InstallStoredShortcutsWindowServices();
