// Refreshes the state-dependent parts (toolbar, buttons) of every open
// transfer window, as a changed resume record asks.
#pragma once

void RefreshAllTransferWindowStates();
