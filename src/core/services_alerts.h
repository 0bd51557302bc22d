// What the core and the engine ask of the application shell: modal alerts,
// an error sheet on a window, and whether the application is in the
// background. Callers below the windowing library use the plain functions;
// they reach the Alerts object installed at start-up (core/service_slot.h):
// the Qt library's, or a test's recorder. While none is installed, each
// alert is written to standard error (and so to the log), a question is
// answered with its safe choice (the second button) and no window takes a
// sheet.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A window of the windowing library; opaque to everything below it.
struct PlatformWindow;
using WindowRef = PlatformWindow*;

class Alerts {
public:
    virtual ~Alerts() = default;
    virtual void RunAlert(const std::string& message, const std::optional<std::string>& explanation,
                          const std::optional<std::string>& helpAnchor) = 0;
    virtual void RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation,
                               const std::optional<std::string>& helpAnchor) = 0;
    virtual bool RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                                  const std::string& firstButton, const std::optional<std::string>& secondButton,
                                  const std::optional<std::string>& helpAnchor) = 0;
    virtual bool WindowCanTakeSheet(WindowRef window) = 0;
    virtual void ErrorAlertSheet(WindowRef window, const std::string& message,
                                 const std::optional<std::string>& explanation,
                                 const std::optional<std::string>& helpAnchor, std::function<void()> completion) = 0;
};

// The alerts every call below reaches; nullptr puts the quiet default back.
void InstallAlerts(std::shared_ptr<Alerts> alerts);

// A modal alert, informational style, with one button titled with the
// localized "OK": the message, the informative text and the help anchor when
// given. Returns when the user dismisses it.
void RunAlert(const std::string& message, const std::optional<std::string>& explanation = std::nullopt,
              const std::optional<std::string>& helpAnchor = std::nullopt);

// The same alert in the error style, for a failure.
void RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation = std::nullopt,
                   const std::optional<std::string>& helpAnchor = std::nullopt);

// A modal alert, warning style, with the first button's title and the second
// button's, or the localized "Cancel" when none is given. True exactly when
// the user chose the first button.
bool RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                      const std::string& firstButton, const std::optional<std::string>& secondButton,
                      const std::optional<std::string>& helpAnchor);

// True when no sheet is attached to the window and the window is not itself
// a sheet.
bool WindowCanTakeSheet(WindowRef window);

// Shows the error as an error-style alert sheet on the window (one OK
// button) and returns at once; the completion, when not empty, runs after
// the user has dismissed the sheet, on a later turn of the event loop.
void ErrorAlertSheet(WindowRef window, const std::string& message, const std::optional<std::string>& explanation,
                     const std::optional<std::string>& helpAnchor, std::function<void()> completion);

// True while the application is not the active application; kept by the
// application shell (false until it says otherwise).
extern bool ApplicationIsInBackground;
