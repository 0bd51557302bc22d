/*
 * Both steps do nothing; the prompt step always answers false.
 */
#include "engine/step_families.h"

bool run_ssh_prompt_step(TransferWindow*) { return false; }
void do_poll_connect_error(TransferWindow*, DomainError) {}
