// The transfer engine's part of start-up.
#pragma once

namespace app {

// Once the preferences are in: the table of transfer windows, the records
// of interrupted downloads, the one-time-password prompt on the windows and
// the post-processing of finished downloads.
void StartEngine();

}  // namespace app
