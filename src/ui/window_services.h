// The services this library provides to the libraries below it: alerts,
// the transfer engine's notifications, text windows and the keyboard's
// state, each an implementation of the abstract class its lower library
// declares. Start-up calls InstallWindowServices once, after the application
// object exists; window tests call it too.
#pragma once

#include "core/services_alerts.h"
#include "core/services_notifications.h"
#include "core/services_text_window.h"
#include "system/applications_processes.h"

class QtAlerts final : public Alerts {
public:
    void RunAlert(const std::string& message, const std::optional<std::string>& explanation,
                  const std::optional<std::string>& helpAnchor) override;
    void RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation,
                       const std::optional<std::string>& helpAnchor) override;
    bool RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                          const std::string& firstButton, const std::optional<std::string>& secondButton,
                          const std::optional<std::string>& helpAnchor) override;
    bool WindowCanTakeSheet(WindowRef window) override;
    void ErrorAlertSheet(WindowRef window, const std::string& message, const std::optional<std::string>& explanation,
                         const std::optional<std::string>& helpAnchor, std::function<void()> completion) override;
};

class QtNotifications final : public Notifications {
public:
    void do_notif(int kind, const char* sound, bool force) override;
    void notify_attention(TransferWindow* window) override;
};

class QtTextWindows final : public TextWindows {
public:
    void Create(TextWindowRef& handle) override;
    void Open(TextWindowRef& handle, const std::string& title, bool inBackground, bool visible) override;
    WindowRef Window(const TextWindowRef& handle) override;
    void Prune(const TextWindowRef& handle, uint32_t limit, uint32_t keep) override;
    void Append(const TextWindowRef& handle, const char* bytes, size_t length) override;
    void PruneAndAppendEach(const TextWindowRef& handle, uint32_t limit, uint32_t keep,
                            const std::vector<std::string_view>& texts) override;
    void ScrollToEnd(const TextWindowRef& handle) override;
    void ScrollToBeginning(const TextWindowRef& handle) override;
    void SetWindowThingTitle(const TextWindowRef& handle, const std::string& title) override;
    void SetWindowThingVisible(const TextWindowRef& handle, bool visible) override;
    bool IsWindowThingVisible(const TextWindowRef& handle) override;
    void ShowWindowThing(const TextWindowRef& handle) override;
};

class QtKeyboardState final : public Utilities::KeyboardState {
public:
    bool isOptionKeyDown() override;
};

// Installs each of the classes above as its service.
void InstallWindowServices();
