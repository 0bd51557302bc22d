// The transfer engine's part of start-up, and the application's activation
// as the engine hears of it.
#pragma once

class QGuiApplication;

namespace app {

// Once the preferences are in: the table of transfer windows, the records
// of interrupted downloads, the one-time-password prompt on the windows and
// the post-processing of finished downloads.
void StartEngine();

// Each time the application becomes active, the windows that wait for the
// user's attention are stepped again.
void FollowApplicationActivation(QGuiApplication& application);

}  // namespace app
