// The notifications of the transfer engine: a beep, a spoken sentence or a
// sound when a task ends while the application is in the background, and
// the window brought to the front when a task needs the user.
#include "core/error_alerts_settings.h"
#include "core/exception_logging.h"
#include "core/services_alerts.h"
#include "core/services_notifications.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "platform/bundle.h"
#include "platform/notification_sound.h"
#include "ui/transfer_window_widgets.h"
#include "ui/window_activation.h"
#include "ui/window_services.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <map>
#include <stdexcept>
#include <string>

namespace {

bool ApplicationIsActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

std::map<TransferWindow*, QPointer<QWidget>>& TransferWindowWidgets()
{
    static std::map<TransferWindow*, QPointer<QWidget>> widgets;
    return widgets;
}

// A service that is missing or refuses is written to a trace report; the
// beep still tells the user that the task is done.
void FallBackToTheBeep(const std::string& failure)
{
    try {
        ThrowWithBacktrace(std::runtime_error(failure));
    } catch (...) {
        LogCurrentException();
    }
    QApplication::beep();
}

void Speak()
{
    std::string error;
    if (!platform::SpeakText("Ludra task complete", error)) FallBackToTheBeep("Speaking failed: " + error);
}

// The program's own sound of that name ("Bark"), else a sound of the theme
// by that name, else the sound file at that path.
void PlaySound(const char* sound)
{
    std::string error;
    platform::SoundResult result = platform::SoundResult::NotFound;
    if (const auto own = platform::Bundle::Main().resourcePath(sound, "wav", "sounds")) {
        result = platform::PlaySoundFile(own->string(), error);
    }
    if (result == platform::SoundResult::NotFound) result = platform::PlayNamedSound(sound, error);
    if (result == platform::SoundResult::NotFound) result = platform::PlaySoundFile(sound, error);
    switch (result) {
    case platform::SoundResult::Played:
        return;
    case platform::SoundResult::NotFound:
        tprintf("do_notif() sound file not found: %s\n", sound);
        QApplication::beep();
        return;
    case platform::SoundResult::Failed:
        FallBackToTheBeep("Playing the sound " + std::string(sound) + " failed: " + error);
        return;
    }
}

}  // namespace

void SetTransferWindowWidget(TransferWindow* record, QWidget* window)
{
    if (window == nullptr) {
        TransferWindowWidgets().erase(record);
    } else {
        TransferWindowWidgets()[record] = window;
    }
}

QWidget* TransferWindowWidget(TransferWindow* record)
{
    const auto found = TransferWindowWidgets().find(record);
    return found == TransferWindowWidgets().end() ? nullptr : found->second.data();
}

void QtNotifications::do_notif(int kind, const char* sound, bool force)
{
    if (!force && ApplicationIsActive()) return;
    switch (kind) {
    case kNotifyBeep:
        QApplication::beep();
        break;
    case kNotifySpeak:
        Speak();
        break;
    case kNotifySound:
        if (sound != nullptr && sound[0] != '\0') PlaySound(sound);
        break;
    default:
        break;
    }
}

void QtNotifications::notify_attention(TransferWindow* record)
{
    if (ApplicationIsInBackground) {
        const std::string sound = Utilities::NotifySoundSetting();
        do_notif(kNotifyBeep, sound.c_str(), false);
    }
    QWidget* window = record != nullptr ? TransferWindowWidget(record) : nullptr;
    if (window == nullptr || window == QApplication::activeWindow()) return;
    // Also out of the minimized state: the window is the one asking.
    BringWindowForward(*window);
}
