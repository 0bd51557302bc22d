/*
 * Keeps the installed source of the alert sound preference in one static slot and asks it anew at
 * each call, so no sound name is stored here between calls.
 */
#include "core/error_alerts_settings.h"

#include "core/service_slot.h"

namespace Utilities {

namespace {

class DefaultErrorAlertSettings final : public ErrorAlertSettings {
public:
    std::string NotifySound() override { return {}; }
};

ServiceSlot<ErrorAlertSettings>& Slot()
{
    return StaticServiceSlot<ErrorAlertSettings, DefaultErrorAlertSettings>();
}

}  // namespace

void InstallErrorAlertSettings(std::shared_ptr<ErrorAlertSettings> settings)
{
    Slot().Install(std::move(settings));
}

std::string NotifySoundSetting()
{
    return Slot().Get()->NotifySound();
}

}  // namespace Utilities
