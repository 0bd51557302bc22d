// The notifications of the transfer engine: a beep when a task needs the
// user while the application is in the background.
#include "core/error_alerts_settings.h"
#include "core/services_alerts.h"
#include "core/services_notifications.h"
#include "ui/window_services.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

bool ApplicationIsActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace

void QtNotifications::do_notif(int kind, const char* sound, bool force)
{
    if (!force && ApplicationIsActive()) return;
    switch (kind) {
    case kNotifyBeep:
        QApplication::beep();
        break;
    case kNotifySpeak:
        // Speech needs a speech library that this build does not have; the
        // beep still tells the user that the task is done.
        QApplication::beep();
        break;
    case kNotifySound:
        // The same stand-in for playing a sound by name or file.
        if (sound != nullptr && sound[0] != '\0') QApplication::beep();
        break;
    default:
        break;
    }
}

void QtNotifications::notify_attention(TransferWindow* /*window*/)
{
    // Raising a given window is the transfer window interface's own
    // operation; here only the beep.
    if (!ApplicationIsInBackground) return;
    const std::string sound = Utilities::NotifySoundSetting();
    do_notif(kNotifyBeep, sound.c_str(), false);
}
