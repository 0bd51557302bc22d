// The program-wide entry points of the Get Info windows: opening one for a
// transfer window's selection (or bringing forward the one already open
// for the same items), finding one by serial number, and seeding every open
// one again after the file-type settings changed.
#pragma once

#include <cstdint>
#include <set>

class InfoWindowController;
struct TransferWindow;

// `rows` are listing indexes (1-based), as the transfer window's Get Info
// action gives them; rows without an entry are passed over.
void ShowInfoWindow(TransferWindow* window, const std::set<int>& rows);
// The open Info window with that serial number; null when it has closed.
InfoWindowController* InfoWindowControllerWithSerialNumber(uint32_t serialNumber);
// Every open Info window seeds itself again.
void RefreshInfoWindowControllers();

// Start-up: the transfer windows' Get Info opens these windows, and saved
// file-type settings refresh them.
void InstallInfoWindows();
