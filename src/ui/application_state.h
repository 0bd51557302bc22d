// Keeps ApplicationIsInBackground current: the one place that follows Qt's
// application state, for the code below the windows that reads the flag
// (the error alerts' beep, notify_attention).
#pragma once

// Sets the flag from the present state and follows each change. Called once
// at start-up, after the application object exists.
void FollowApplicationState();
