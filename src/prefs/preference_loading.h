// Loading every preference at start-up and saving every preference at quit.
//
// LoadPreferences runs once, on the main thread, before the transfer
// windows exist: it reads every preference through its chain, makes the
// program the handler of "ftps" addresses once when it already handles
// "ftp" addresses, and hands "FancyTransfers" to the transfer engine. Linux
// keeps no preferences file of earlier versions, so none is looked for: the
// stored user defaults and the compiled defaults apply.
//
// SavePreferences runs while the program terminates: it writes every
// preference (one that fails does not keep the others from being written),
// writes the user defaults to the disk, and shows an alert when anything
// failed.
#pragma once

#include <cstdint>

using OSErr = int16_t;

// The transfer engine's switch for transfers between two transfer windows:
// true until LoadPreferences sets it from "FancyTransfers"; only the engine
// changes it afterwards, and never back to true.
extern bool fancy_transfers_enabled;

// A second call does nothing.
void LoadPreferences();

// 0 when everything reached the disk; otherwise the failure's status, after
// the alert "Preferences could not be saved because ...".
OSErr SavePreferences();

// The five legacy decoding switches for the built-in type settings, one per
// byte: 0 StuffIt, 1 MacHost, 2 MacBinary, 3 AppleSingle, 4 BinHex (each 0
// or 1); the bytes above are 0.
uint64_t PackLegacyTypeFlags();
