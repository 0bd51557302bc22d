#include "core/error_alerts_settings.h"

#include <atomic>

namespace Utilities {

namespace {

std::atomic<NotifySoundReader> gNotifySound{nullptr};

}  // namespace

void InstallErrorAlertSettings(NotifySoundReader notifySound)
{
    gNotifySound.store(notifySound);
}

std::string NotifySoundSetting()
{
    NotifySoundReader reader = gNotifySound.load();
    return reader ? reader() : std::string();
}

}  // namespace Utilities
