/*
 * Passes alert requests from free functions to the installed Alerts object, held in one
 * process-wide slot. Until InstallAlerts supplies one, a windowless default writes the text to
 * standard error, answers questions with false and runs completions at once. Callers can therefore
 * use these functions at any point of start-up.
 */
#include "core/services_alerts.h"

#include "core/service_slot.h"

#include <cstdio>

bool ApplicationIsInBackground = false;

namespace {

// One space joins the two texts: "Disk full" with "Free some space." ends the line as "Disk full
// Free some space."; without an explanation nothing follows the message.
void WriteUnshownAlert(const std::string& message, const std::optional<std::string>& explanation)
{
    std::fprintf(stderr, "Alert (no window can show it): %s%s%s\n", message.c_str(), explanation ? " " : "",
                 explanation ? explanation->c_str() : "");
}

// A process without windows: the user cannot see or answer anything.
class QuietAlerts final : public Alerts {
public:
    void RunAlert(const std::string& message, const std::optional<std::string>& explanation,
                  const std::optional<std::string>&) override
    {
        WriteUnshownAlert(message, explanation);
    }
    void RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation,
                       const std::optional<std::string>&) override
    {
        WriteUnshownAlert(message, explanation);
    }
    // The button titles and help anchor are ignored, as a line of text offers nothing to press.
    bool RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                          const std::string&, const std::optional<std::string>&,
                          const std::optional<std::string>&) override
    {
        WriteUnshownAlert(message, explanation);
        // Nobody can confirm, so the question counts as not confirmed.
        return false;
    }
    bool WindowCanTakeSheet(WindowRef) override { return false; }
    void ErrorAlertSheet(WindowRef, const std::string& message, const std::optional<std::string>& explanation,
                         const std::optional<std::string>&, std::function<void()> completion) override
    {
        WriteUnshownAlert(message, explanation);
        // Runs on the calling thread before this method returns, so work that waits for the sheet
        // to end still goes on. An empty function is skipped because calling it would throw
        // std::bad_function_call.
        if (completion) completion();
    }
};

Utilities::ServiceSlot<Alerts>& Slot()
{
    return Utilities::StaticServiceSlot<Alerts, QuietAlerts>();
}

}  // namespace

void InstallAlerts(std::shared_ptr<Alerts> alerts)
{
    Slot().Install(std::move(alerts));
}

void RunAlert(const std::string& message, const std::optional<std::string>& explanation,
              const std::optional<std::string>& helpAnchor)
{
    Slot().Get()->RunAlert(message, explanation, helpAnchor);
}

void RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation,
                   const std::optional<std::string>& helpAnchor)
{
    Slot().Get()->RunErrorAlert(message, explanation, helpAnchor);
}

bool RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                      const std::string& firstButton, const std::optional<std::string>& secondButton,
                      const std::optional<std::string>& helpAnchor)
{
    return Slot().Get()->RunOKCancelAlert(message, explanation, firstButton, secondButton, helpAnchor);
}

bool WindowCanTakeSheet(WindowRef window)
{
    // The slot is looked up anew on each call, so an InstallAlerts between this and
    // ErrorAlertSheet lets a different object handle the sheet.
    return Slot().Get()->WindowCanTakeSheet(window);
}

void ErrorAlertSheet(WindowRef window, const std::string& message, const std::optional<std::string>& explanation,
                     const std::optional<std::string>& helpAnchor, std::function<void()> completion)
{
    // The completion may already have run when this returns, as it does with the default, so
    // whatever it uses must be ready beforehand.
    Slot().Get()->ErrorAlertSheet(window, message, explanation, helpAnchor, std::move(completion));
}
