// What the user sees of a failure: the text of a DomainError (also the error
// text of replies to Apple events), the modal alert for a result code or for
// the exception being handled, the alert for a failed transfer-window
// operation, the error sheet on a window, and the confirmation asked for when
// a connection is less secure than the user may think. The windows
// themselves are the application shell's (core/services_alerts.h).
// Main thread only.
#pragma once

#include "core/domain_error.h"
#include "core/services_alerts.h"

#include <cstddef>
#include <cstdint>

// The text for an error and the server's message that goes with it (a C
// string or null) into a buffer of size bytes, cut so that no UTF-8
// character is split and always terminated: the server's message when there
// is one, else "No Error." for no error, "GSSAPI error." for a failed GSSAPI
// negotiation, else the error's description from the error-message table.
void GetErrorText(DomainError error, const char* serverMessage, char* buffer, size_t size);
// GetErrorText of {2, code}.
void GetOSStatusErrorText(int32_t code, const char* serverMessage, char* buffer, size_t size);

// A modal error alert for a Mac OS result code and the server's message;
// nothing when there is neither an error nor a message.
void ReportError(int32_t code, const char* serverMessage);

// Only inside a catch block: log the exception being handled (a trace
// report) and show it in a modal alert.
void ReportCurrentException();

// The alert for a failed transfer-window operation, with a beep first when
// the application is in the background. An ordinary server failure is no
// fault of the program, so no trace report is written.
void ReportTransferWindowError(int32_t code, const char* serverMessage);

// Only inside a catch block: log the exception being handled and show it as
// a sheet on the window when it can take one, else as a modal alert.
void ReportCurrentExceptionInWindow(WindowRef window);

// Asks whether to disconnect from a connection that is less secure than it
// seems; true means disconnect, which is also the answer when the question
// cannot be asked.
bool ConfirmSecurityWarning(DomainError error, const char* serverMessage);
