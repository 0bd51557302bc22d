// Headless definitions of the window and shell services declared in
// core/services_*.h. Only standard-library code: this file is linked after
// the libraries under test and must not need any of their symbols.
//
// Each service is a weak definition: a program that also links the Qt
// library (which every program does whole) gets the real, strong one, so
// the two never clash and the real one always wins. For the same reason the
// headless window is a type of its own, which a text-window handle carries
// under the controller's name without ever defining that class here.
#include "support/headless_services.h"

#include "core/services_notifications.h"

#include <memory>

#define HEADLESS __attribute__((weak))

HEADLESS bool ApplicationIsInBackground = false;

namespace {

struct HeadlessTextWindow {
    test_support::HeadlessTextWindowState state;
};

HeadlessTextWindow* Headless(const TextWindowRef& handle)
{
    return reinterpret_cast<HeadlessTextWindow*>(handle.controller());
}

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
    return Headless(handle)->state;
}

void ClearTextWindow(const TextWindowRef& handle)
{
    if (!handle) return;
    Headless(handle)->state.text.clear();
    Headless(handle)->state.prunes.clear();
}

}  // namespace test_support

HEADLESS void RunAlert(const std::string& message, const std::optional<std::string>& explanation,
              const std::optional<std::string>& helpAnchor)
{
    TheRecorder().alerts.push_back({"RunAlert", message, explanation, helpAnchor, {}, {}, nullptr});
}

HEADLESS void RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation,
                            const std::optional<std::string>& helpAnchor)
{
    TheRecorder().alerts.push_back({"RunErrorAlert", message, explanation, helpAnchor, {}, {}, nullptr});
}

HEADLESS bool RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                      const std::string& firstButton, const std::optional<std::string>& secondButton,
                      const std::optional<std::string>& helpAnchor)
{
    TheRecorder().alerts.push_back(
        {"RunOKCancelAlert", message, explanation, helpAnchor, firstButton, secondButton, nullptr});
    return TheRecorder().okCancelAnswer;
}

HEADLESS bool WindowCanTakeSheet(WindowRef)
{
    return TheRecorder().windowsCanTakeSheets;
}

HEADLESS void ErrorAlertSheet(WindowRef window, const std::string& message, const std::optional<std::string>& explanation,
                     const std::optional<std::string>& helpAnchor, std::function<void()> completion)
{
    TheRecorder().alerts.push_back({"ErrorAlertSheet", message, explanation, helpAnchor, {}, {}, window});
    if (completion) completion();
}

HEADLESS void do_notif(int kind, const char* sound, bool force)
{
    TheRecorder().notifications.push_back({"do_notif", kind, sound ? sound : "", force});
}

HEADLESS void notify_attention(TransferWindow*)
{
    TheRecorder().notifications.push_back({"notify_attention", 0, "", false});
}

HEADLESS void TextWindowRef::Create(TextWindowRef& handle)
{
    auto window = std::make_shared<HeadlessTextWindow>();
    handle = TextWindowRef(
        std::shared_ptr<TextWindowController>(window, reinterpret_cast<TextWindowController*>(window.get())));
}

HEADLESS void TextWindowRef::Open(TextWindowRef& handle, const std::string& title, bool inBackground, bool visible)
{
    Create(handle);
    Headless(handle)->state.title = title;
    Headless(handle)->state.visible = !inBackground || visible;
}

HEADLESS WindowRef TextWindowRef::Window(const TextWindowRef&)
{
    return nullptr;
}

HEADLESS void TextWindowRef::Prune(const TextWindowRef& handle, uint32_t limit, uint32_t keep)
{
    if (handle) Headless(handle)->state.prunes.emplace_back(limit, keep);
}

HEADLESS void TextWindowRef::Append(const TextWindowRef& handle, const char* bytes, size_t length)
{
    if (handle) Headless(handle)->state.text.append(bytes, length);
}

HEADLESS void TextWindowRef::ScrollToEnd(const TextWindowRef&) {}

HEADLESS void TextWindowRef::ScrollToBeginning(const TextWindowRef&) {}

HEADLESS void SetWindowThingTitle(const TextWindowRef& handle, const std::string& title)
{
    if (handle) Headless(handle)->state.title = title;
}

HEADLESS void SetWindowThingVisible(const TextWindowRef& handle, bool visible)
{
    if (handle) Headless(handle)->state.visible = visible;
}

HEADLESS bool IsWindowThingVisible(const TextWindowRef& handle)
{
    return handle && Headless(handle)->state.visible;
}

HEADLESS void ShowWindowThing(const TextWindowRef& handle)
{
    SetWindowThingVisible(handle, true);
}
