// Headless definitions of the window and shell services declared in
// core/services_*.h. Only standard-library code: this file is linked after
// the libraries under test and must not need any of their symbols.
#include "support/headless_services.h"

#include "core/services_notifications.h"

#include <memory>

class TextWindowController {
public:
    test_support::HeadlessTextWindowState state;
};

bool ApplicationIsInBackground = false;

namespace {

struct Recorder {
    std::vector<test_support::RecordedAlert> alerts;
    std::vector<test_support::RecordedNotification> notifications;
    bool okCancelAnswer = true;
    bool windowsCanTakeSheets = true;
};

Recorder& TheRecorder()
{
    static Recorder* recorder = new Recorder;
    return *recorder;
}

}  // namespace

namespace test_support {

const std::vector<RecordedAlert>& RecordedAlerts()
{
    return TheRecorder().alerts;
}

const std::vector<RecordedNotification>& RecordedNotifications()
{
    return TheRecorder().notifications;
}

void ClearRecordedCalls()
{
    TheRecorder() = Recorder();
}

void AnswerOKCancelAlerts(bool firstButton)
{
    TheRecorder().okCancelAnswer = firstButton;
}

void SetWindowsCanTakeSheets(bool canTake)
{
    TheRecorder().windowsCanTakeSheets = canTake;
}

std::optional<HeadlessTextWindowState> TextWindowState(const TextWindowRef& handle)
{
    if (!handle) return std::nullopt;
    return handle.controller()->state;
}

void ClearTextWindow(const TextWindowRef& handle)
{
    if (!handle) return;
    handle.controller()->state.text.clear();
    handle.controller()->state.prunes.clear();
}

}  // namespace test_support

void RunAlert(const std::string& message, const std::optional<std::string>& explanation,
              const std::optional<std::string>& helpAnchor)
{
    TheRecorder().alerts.push_back({"RunAlert", message, explanation, helpAnchor, {}, {}, nullptr});
}

bool RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                      const std::string& firstButton, const std::optional<std::string>& secondButton,
                      const std::optional<std::string>& helpAnchor)
{
    TheRecorder().alerts.push_back(
        {"RunOKCancelAlert", message, explanation, helpAnchor, firstButton, secondButton, nullptr});
    return TheRecorder().okCancelAnswer;
}

bool WindowCanTakeSheet(WindowRef)
{
    return TheRecorder().windowsCanTakeSheets;
}

void ErrorAlertSheet(WindowRef window, const std::string& message, const std::optional<std::string>& explanation,
                     const std::optional<std::string>& helpAnchor, std::function<void()> completion)
{
    TheRecorder().alerts.push_back({"ErrorAlertSheet", message, explanation, helpAnchor, {}, {}, window});
    if (completion) completion();
}

void do_notif(int kind, const char* sound, bool force)
{
    TheRecorder().notifications.push_back({"do_notif", kind, sound ? sound : "", force});
}

void notify_attention(TransferWindow*)
{
    TheRecorder().notifications.push_back({"notify_attention", 0, "", false});
}

void TextWindowRef::Create(TextWindowRef& handle)
{
    handle = TextWindowRef(std::make_shared<TextWindowController>());
}

void TextWindowRef::Open(TextWindowRef& handle, const std::string& title, bool inBackground, bool visible)
{
    Create(handle);
    handle.controller()->state.title = title;
    handle.controller()->state.visible = !inBackground || visible;
}

WindowRef TextWindowRef::Window(const TextWindowRef&)
{
    return nullptr;
}

void TextWindowRef::Prune(const TextWindowRef& handle, uint32_t limit, uint32_t keep)
{
    if (handle) handle.controller()->state.prunes.emplace_back(limit, keep);
}

void TextWindowRef::Append(const TextWindowRef& handle, const char* bytes, size_t length)
{
    if (handle) handle.controller()->state.text.append(bytes, length);
}

void TextWindowRef::ScrollToEnd(const TextWindowRef&) {}

void TextWindowRef::ScrollToBeginning(const TextWindowRef&) {}

void SetWindowThingTitle(const TextWindowRef& handle, const std::string& title)
{
    if (handle) handle.controller()->state.title = title;
}

void SetWindowThingVisible(const TextWindowRef& handle, bool visible)
{
    if (handle) handle.controller()->state.visible = visible;
}

bool IsWindowThingVisible(const TextWindowRef& handle)
{
    return handle && handle.controller()->state.visible;
}

void ShowWindowThing(const TextWindowRef& handle)
{
    SetWindowThingVisible(handle, true);
}
