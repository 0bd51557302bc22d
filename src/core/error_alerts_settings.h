// The preference the error alerts read at each use: the sound of the beep
// given when an error is shown while the application is in the background
// ("NotifySound", empty by default). The preferences library lives above
// this one and installs its reader of the real preference at start-up
// (core/service_slot.h); until then the default applies.
#pragma once

#include <memory>
#include <string>

namespace Utilities {

class ErrorAlertSettings {
public:
    virtual ~ErrorAlertSettings() = default;
    virtual std::string NotifySound() = 0;
};

// nullptr restores the default.
void InstallErrorAlertSettings(std::shared_ptr<ErrorAlertSettings> settings);

std::string NotifySoundSetting();

}  // namespace Utilities
