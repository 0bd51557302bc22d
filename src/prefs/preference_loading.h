// Loading every preference at start-up and saving every preference at quit.
//
// LoadPreferences runs once, on the main thread, before the transfer
// windows exist: it reads every preference through its chain, and does
// nothing else (the desktop's handlers are start-up's business). Linux keeps
// no preferences file of earlier versions, so none is looked for: the
// stored user defaults and the compiled defaults apply.
//
// SavePreferences runs while the program terminates: it writes every
// preference (one that fails does not keep the others from being written),
// writes the user defaults to the disk, and shows an alert when anything
// failed.
#pragma once

#include <cstdint>

using OSErr = int16_t;

// Whether the transfer engine may run transfers between two transfer
// windows: the "FancyTransfers" preference, read at each call, until the
// engine turns them off for the rest of the run (the preference itself is
// left as it is); nothing turns them back on.
bool fancy_transfers_enabled();
void disable_fancy_transfers();
// Tests only: a new run, in which the engine has turned nothing off.
void ResetFancyTransfersForTesting();

// A second call does nothing.
void LoadPreferences();

// 0 when everything reached the disk; otherwise the failure's status, after
// the alert "Preferences could not be saved because ...".
OSErr SavePreferences();

// The five legacy decoding switches for the built-in type settings, one per
// byte: 0 StuffIt, 1 MacHost, 2 MacBinary, 3 AppleSingle, 4 BinHex (each 0
// or 1); the bytes above are 0.
uint64_t PackLegacyTypeFlags();
