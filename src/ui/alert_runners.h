// Alerts that have no controller of their own, from UTF-8 texts: modal
// alerts (application-modal message boxes) and sheets (window-modal message
// boxes on a parent window, whose answer arrives on a later turn of the
// event loop, after the sheet has closed). The runners that the code below
// this library calls are declared in core/services_alerts.h; this header
// adds the ones only windows use. Confirmation and error sheets with
// handlers are LudraController's (ludra_controller.h), the open panels are
// in panel_runners.h, the window lookups in window_lookup.h and the lock
// icon in security_lock_icon.h.
#pragma once

#include "core/cf_holders.h"
#include "core/services_alerts.h"
#include "ui/alert_box.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

// The response codes of a finished alert: the first button, then the second.
inline constexpr int kAlertFirstButtonReturn = ui_alerts::kFirstButtonReturn;
inline constexpr int kAlertSecondButtonReturn = ui_alerts::kSecondButtonReturn;

// A modal alert, warning style, with the localized "OK" and "Cancel"; true
// when "OK" ended it.
bool ConfirmAlert(const std::string& message);
bool ConfirmAlert(const Utilities::CFStringRef& message);

// A sheet on the parent window, warning style, with the first button's title
// and the second's (the localized "Cancel" when none is given). The
// completion receives the response code.
void ShowBusyCloseAlert(QWidget* parent, const std::string& message, const std::optional<std::string>& explanation,
                        const std::string& firstButton, const std::optional<std::string>& secondButton,
                        const std::optional<std::string>& helpAnchor, std::function<void(int)> completion);

// The same test as WindowCanTakeSheet, on a Qt window.
bool WindowCanShowSheet(QWidget* window);

// The help anchor an alert was given ("" for none), kept on the message box
// under this property name for the help viewer.
inline constexpr const char* kAlertHelpAnchorProperty = ui_alerts::kHelpAnchorProperty;
