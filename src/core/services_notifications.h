// What the core asks of the transfer engine's notifications: a beep (or
// another notification kind) when a task needs the user while the
// application is in the background. Callers below the engine and the
// windows call the plain functions; they reach the Notifications object
// installed at start-up (core/service_slot.h): the Qt library's, or a test's
// recorder. While none is installed nothing is notified.
#pragma once

#include <memory>

struct TransferWindow;

// Notification kinds of the "NotifyOptions" preference.
inline constexpr int kNotifyBeep = 1;
inline constexpr int kNotifySpeak = 3;
inline constexpr int kNotifySound = 4;

// Unless force is set, does nothing while the application is active. Kind 1
// beeps; kind 3 speaks "Ludra task complete"; kind 4 plays the sound that
// sound names (a sound name or the path of a sound file); other kinds do
// nothing.
void do_notif(int kind, const char* sound, bool force);

// When the application is in the background, beeps (kind 1 with the
// "NotifySound" preference, not forced); then, when a window is given and it
// is not the main window, brings it to the front.
void notify_attention(TransferWindow* window);

class Notifications {
public:
    virtual ~Notifications() = default;
    virtual void do_notif(int kind, const char* sound, bool force) = 0;
    virtual void notify_attention(TransferWindow* window) = 0;
};

// The notifications every call above reaches; nullptr puts the quiet default
// back.
void InstallNotifications(std::shared_ptr<Notifications> notifications);
