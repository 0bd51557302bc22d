// Headless implementations of the window and shell services declared in
// core/services_*.h. The headless window is a type of its own, which a
// text-window handle carries under the controller's name without ever
// defining that class here.
#include "support/headless_services.h"

#include "core/services_notifications.h"

#include <memory>

namespace {

struct HeadlessTextWindow {
    test_support::HeadlessTextWindowState state;
};

// Undoes the cast made in Create, so it holds only for handles that Create filled. It does not
// test for an empty handle; callers do that before they touch the state.
HeadlessTextWindow* Headless(const TextWindowRef& handle)
{
    return reinterpret_cast<HeadlessTextWindow*>(handle.controller());
}

// The logs and the scripted answers live together, so assigning a fresh Recorder empties the first
// and puts the second back to these defaults.
struct Recorder {
    std::vector<test_support::RecordedAlert> alerts;
    std::vector<test_support::RecordedNotification> notifications;
    bool okCancelAnswer = true;
    bool windowsCanTakeSheets = true;
};

Recorder& TheRecorder()
{
    // Never deleted, so code that still raises an alert while the program's statics are being
    // destroyed finds it alive.
    static Recorder* recorder = new Recorder;
    return *recorder;
}

// Shows nothing and never waits: each alert is appended to one log in call order. The last field
// is the window, null for alerts that belong to none, and the button titles are filled in only for
// the OK/Cancel alert.
class HeadlessAlerts final : public Alerts {
public:
    void RunAlert(const std::string& message, const std::optional<std::string>& explanation,
                  const std::optional<std::string>& helpAnchor) override
    {
        TheRecorder().alerts.push_back({"RunAlert", message, explanation, helpAnchor, {}, {}, nullptr});
    }
    void RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation,
                       const std::optional<std::string>& helpAnchor) override
    {
        TheRecorder().alerts.push_back({"RunErrorAlert", message, explanation, helpAnchor, {}, {}, nullptr});
    }
    bool RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                          const std::string& firstButton, const std::optional<std::string>& secondButton,
                          const std::optional<std::string>& helpAnchor) override
    {
        TheRecorder().alerts.push_back(
            {"RunOKCancelAlert", message, explanation, helpAnchor, firstButton, secondButton, nullptr});
        // A standing answer, not used up by the call: it serves every later alert until it is
        // changed or the recorder is cleared.
        return TheRecorder().okCancelAnswer;
    }
    bool WindowCanTakeSheet(WindowRef) override { return TheRecorder().windowsCanTakeSheets; }
    void ErrorAlertSheet(WindowRef window, const std::string& message, const std::optional<std::string>& explanation,
                         const std::optional<std::string>& helpAnchor, std::function<void()> completion) override
    {
        TheRecorder().alerts.push_back({"ErrorAlertSheet", message, explanation, helpAnchor, {}, {}, window});
        // Runs before this function returns, so the caller's continuation happens inside its own
        // call, with the alert already in the log. Calling an empty std::function would throw,
        // hence the test.
        if (completion) completion();
    }
};

class HeadlessNotifications final : public Notifications {
public:
    void do_notif(int kind, const char* sound, bool force) override
    {
        // A null sound is logged as empty text, because a std::string must not be built from a
        // null pointer.
        TheRecorder().notifications.push_back({"do_notif", kind, sound ? sound : "", force});
    }
    void notify_attention(TransferWindow*) override
    {
        TheRecorder().notifications.push_back({"notify_attention", 0, "", false});
    }
};

class HeadlessTextWindows final : public TextWindows {
public:
    void Create(TextWindowRef& handle) override
    {
        auto window = std::make_shared<HeadlessTextWindow>();
        // The aliasing constructor shares ownership with `window` while storing the cast pointer.
        // The last handle to go therefore destroys a HeadlessTextWindow, and the controller class
        // can stay incomplete.
        handle = TextWindowRef(
            std::shared_ptr<TextWindowController>(window, reinterpret_cast<TextWindowController*>(window.get())));
    }
    void Open(TextWindowRef& handle, const std::string& title, bool inBackground, bool visible) override
    {
        // Always a new window, even when the handle already had one; text gathered under the
        // earlier one does not carry over.
        Create(handle);
        Headless(handle)->state.title = title;
        // Hidden only when opened in the background without `visible`; a window opened in front
        // counts as visible whatever that flag says.
        Headless(handle)->state.visible = !inBackground || visible;
    }
    WindowRef Window(const TextWindowRef&) override { return nullptr; }
    void Prune(const TextWindowRef& handle, uint32_t limit, uint32_t keep) override
    {
        // Only the request is noted. The text stays whole, so a test can check both the limits
        // asked for and everything appended.
        if (handle) Headless(handle)->state.prunes.emplace_back(limit, keep);
    }
    void Append(const TextWindowRef& handle, const char* bytes, size_t length) override
    {
        if (handle) Headless(handle)->state.text.append(bytes, length);
    }
    void ScrollToEnd(const TextWindowRef&) override {}
    void ScrollToBeginning(const TextWindowRef&) override {}
    void SetWindowThingTitle(const TextWindowRef& handle, const std::string& title) override
    {
        if (handle) Headless(handle)->state.title = title;
    }
    void SetWindowThingVisible(const TextWindowRef& handle, bool visible) override
    {
        if (handle) Headless(handle)->state.visible = visible;
    }
    bool IsWindowThingVisible(const TextWindowRef& handle) override
    {
        return handle && Headless(handle)->state.visible;
    }
    void ShowWindowThing(const TextWindowRef& handle) override { SetWindowThingVisible(handle, true); }
};

}  // namespace

namespace test_support {

void InstallHeadlessServices()
{
    // Also resets the scripted answers, so a test sets its own after installing, not before.
    ClearRecordedCalls();
    InstallAlerts(std::make_shared<HeadlessAlerts>());
    InstallNotifications(std::make_shared<HeadlessNotifications>());
    // One set of text windows for the program: a handle is good only while
    // the windows that made it are installed, and these keep theirs.
    static const auto textWindows = std::make_shared<HeadlessTextWindows>();
    InstallTextWindows(textWindows);
}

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
    // Assigned in place: references to the two log vectors stay good, but references to entries
    // inside them do not.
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

// Gives a copy, which later appends do not change. An empty handle gives nullopt, which differs
// from a window that has no text yet.
std::optional<HeadlessTextWindowState> TextWindowState(const TextWindowRef& handle)
{
    if (!handle) return std::nullopt;
    return Headless(handle)->state;
}

void ClearTextWindow(const TextWindowRef& handle)
{
    if (!handle) return;
    // Title and visibility are kept; only what has piled up since the last clearing goes.
    Headless(handle)->state.text.clear();
    Headless(handle)->state.prunes.clear();
}

}  // namespace test_support
