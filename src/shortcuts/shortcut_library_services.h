// What the shortcuts library gives the model (model/shortcut_services.h):
// start-up installs it once.
#pragma once

#include <string>

// A new shortcut identifier: the upper-case text of a random UUID.
std::string MakeShortcutID();

// Installs the library's ShortcutServices.
void InstallShortcutLibraryServices();
