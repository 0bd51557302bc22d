// The ways into the one mirror window: each entry function seeds it and
// brings it to the front. Main thread. ShowMirrorWindow,
// ShowMirrorWindowWithAccessSpec and ShowMirrorWindowWithAccessSpecs are the
// engine's (mirror_window_services.h), which reach this window once
// InstallMirrorWindow has run.
#pragma once

#include "engine/services/mirror_window_services.h"
#include "model/item_access_spec.h"
#include "system/file_ref.h"

class MirrorWindowController;

// Made (not shown) on the first call, kept for the rest of the run.
MirrorWindowController& SharedMirrorWindowController();

void ShowMirrorWindowWithFolder(ItemAccessSpecConstPtr spec, bool upload, bool deleteStrays,
                                const Utilities::FileRef& folder);
// Makes the window too: the end of launching asks this.
bool IsMirrorWindowVisible();

// Start-up: the engine's requests to show the mirror window reach this
// window from now on.
void InstallMirrorWindow();
