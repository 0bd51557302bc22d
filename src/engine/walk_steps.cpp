/*
 * Takes no state: run_walk_step ignores the window and answers false.
 */
#include "engine/step_families.h"

bool run_walk_step(TransferWindow*) { return false; }
