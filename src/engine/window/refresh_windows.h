// Refreshes the state-dependent parts (toolbar, buttons, the lock) of every
// open transfer window, as a changed resume record, the preview panel's
// closing and the application's activation ask.
#pragma once

void RefreshAllTransferWindowStates();
