/*
 * Keeps one unlocked flag that reads false until a caller sets it.
 */
#include "ui/shell/launch_state.h"

namespace {
bool gLaunching = false;
}

bool IsApplicationLaunching() { return gLaunching; }
void SetApplicationLaunching(bool launching) { gLaunching = launching; }
