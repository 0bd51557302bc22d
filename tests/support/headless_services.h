// The headless stand-ins of the services that the core and the engine ask
// of the windows and the application shell (core/services_*.h), for test
// programs that link no windowing library: every call is recorded, alerts
// are answered as the test says, and text windows keep their text in
// memory. A test installs them (InstallHeadlessServices, through the same
// Install calls start-up uses) in its set-up; until then the core's quiet
// defaults answer.
#pragma once

#include "core/services_alerts.h"
#include "core/services_text_window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct RecordedAlert {
    std::string kind;  // "RunAlert", "RunErrorAlert", "RunOKCancelAlert" or "ErrorAlertSheet"
    std::string message;
    std::optional<std::string> explanation;
    std::optional<std::string> helpAnchor;
    std::optional<std::string> firstButton;   // RunOKCancelAlert only
    std::optional<std::string> secondButton;  // RunOKCancelAlert only
    WindowRef window = nullptr;               // ErrorAlertSheet only
};

struct RecordedNotification {
    std::string kind;  // "do_notif" or "notify_attention"
    int notifyKind = 0;
    std::string sound;
    bool force = false;
};

struct HeadlessTextWindowState {
    std::string title;
    std::string text;  // every byte appended, as it was given
    bool visible = false;
    std::vector<std::pair<uint32_t, uint32_t>> prunes;  // (limit, keep) of each Prune
};

// Installs fresh recorders as the alerts, notifications and text windows:
// nothing recorded, every alert question answered with the first button,
// every window able to take a sheet. Windows opened before under the
// recorders keep their state (the text windows are one object for the
// program); those of other text windows hold nothing while these are
// installed.
void InstallHeadlessServices();

// Everything recorded so far, in call order.
const std::vector<RecordedAlert>& RecordedAlerts();
const std::vector<RecordedNotification>& RecordedNotifications();
// Forgets the recorded alerts and notifications, and the answers below.
void ClearRecordedCalls();

// What RunOKCancelAlert answers (true: the first button), and what
// WindowCanTakeSheet says; both hold until changed or cleared.
void AnswerOKCancelAlerts(bool firstButton);
void SetWindowsCanTakeSheets(bool canTake);

// The state of a handle's window; empty for a handle without one.
std::optional<HeadlessTextWindowState> TextWindowState(const TextWindowRef& handle);
// Empties the window's text and its recorded prunes.
void ClearTextWindow(const TextWindowRef& handle);

}  // namespace test_support
