/*
 * Gives the lower libraries their Qt implementations, then starts the window helpers.
 * TrackMainWindow and InstallWindowActivation do nothing without an application object, so it must
 * exist before this runs.
 */
#include "ui/window_services.h"

#include "ui/pop_up_button_accessibility.h"
#include "ui/window_accessibility.h"
#include "ui/window_activation.h"
#include "ui/window_lookup.h"

#include <memory>

void InstallWindowServices()
{
    InstallAlerts(std::make_shared<QtAlerts>());
    InstallNotifications(std::make_shared<QtNotifications>());
    InstallTextWindows(std::make_shared<QtTextWindows>());
    Utilities::InstallKeyboardState(std::make_shared<QtKeyboardState>());
    TrackMainWindow();
    InstallPopUpButtonAccessibility();
    InstallWindowAccessibility();
    InstallWindowActivation();
}
