// Answers to the Apple events that wait for a command's end: the files a
// download or a recursive command brought in become the reply, a failure's
// text becomes its error string, and the event is resumed once, by the last
// window (of a server-to-server pair) that holds it.
#pragma once

#include "core/domain_error.h"

#include <cstdint>

struct TransferWindow;

// The downloaded files into the reply of the window's suspended event; the
// event is resumed later, when the window becomes idle. Without an event or
// a reply to fill, the command's success continuation runs instead.
void reply_suspended_apple_event(TransferWindow* tw);
// The window's suspended event has a reply that can take the files.
bool suspended_event_takes_reply(const TransferWindow* tw);
// Answers the window's suspended event with the result and lets go of it.
void resume_apple_event(TransferWindow* tw, DomainError result);
// The class of the suspended event `id`; 0 when no event has that id.
uint32_t suspended_event_class(uint64_t id);

// Every other window that holds this window's event lets go of it.
void DetachSuspendedEventFromOtherWindows(TransferWindow* tw);
// No other window holds the same event.
bool IsSuspendedEventUnshared(TransferWindow* tw);
