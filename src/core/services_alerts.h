// What the core and the engine ask of the application shell: modal alerts,
// an error sheet on a window, and whether the application is in the
// background. Declared here so that callers below the windowing library use
// plain function calls; the Qt library (src/ui) defines them, and test
// programs link a headless definition that records each call.
#pragma once

#include <functional>
#include <optional>
#include <string>

// A window of the windowing library; opaque to everything below it.
struct PlatformWindow;
using WindowRef = PlatformWindow*;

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
// application shell.
extern bool ApplicationIsInBackground;
