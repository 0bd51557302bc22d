// The preference the error alerts read at each use: the sound of the beep
// given when an error is shown while the application is in the background
// ("NotifySound", empty by default). The preferences library lives above
// this one, so the code that links both installs a reader of the real
// preference here; until then the default applies.
#pragma once

#include <string>

namespace Utilities {

using NotifySoundReader = std::string (*)();

// A null reader restores the default.
void InstallErrorAlertSettings(NotifySoundReader notifySound);

std::string NotifySoundSetting();

}  // namespace Utilities
