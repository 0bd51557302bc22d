/*
 * Reports that no navigation step ran, whatever the window's state.
 */
#include "engine/step_families.h"

bool run_navigation_step(TransferWindow*) { return false; }
