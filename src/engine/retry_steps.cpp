/*
 * The functions here ignore their arguments: the ones with a result answer false or 0, and the
 * others do nothing.
 */
#include "engine/step_families.h"

bool run_retry_step(TransferWindow*) { return false; }
void schedule_reconnect(TransferWindow*) {}
void resume_apple_event(TransferWindow*, DomainError) {}
uint32_t suspended_event_class(uint64_t) { return 0; }
void new_connection_window(TransferWindow*, DomainError) {}
bool retry_failed_operation(TransferWindow*, DomainError, int16_t, bool, bool, bool, bool) { return false; }
