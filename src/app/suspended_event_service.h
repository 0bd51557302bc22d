// The engine's view of suspended events (engine/services/suspended_events.h)
// answered by the program's own event manager: a command started by an
// event suspends it, and the command's end, or its window's closing,
// sends the reply.
#pragma once

void InstallSuspendedAppleEventService();
