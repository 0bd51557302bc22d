/*
 * No step is run here, and ending a recursive operation changes nothing.
 */
#include "engine/step_families.h"

bool run_server_to_server_step(TransferWindow*) { return false; }
void end_recursive_operation(TransferWindow*, DomainError) {}
