// The connect window as the transfer windows' connect sheet: installed at
// start-up, it shows the sheet on the window (seeded from the failed
// connection when there is one) and hands the fields, password included,
// to the continuation after OK; nothing after Cancel.
#pragma once

class QWidget;
class ConnectWindowController;

void InstallConnectWindows();

// The connect sheet open on the window, if any.
ConnectWindowController* ConnectSheetOf(QWidget* window);
