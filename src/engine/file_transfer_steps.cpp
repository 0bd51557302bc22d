/*
 * Every function here ignores its window and gives a fixed answer: -4 for the starts, false for
 * the rest.
 */
#include "engine/step_families.h"

bool run_file_transfer_step(TransferWindow*) { return false; }
int32_t start_upload_command(TransferWindow*) { return -4; }
int32_t start_verbose_list_command(TransferWindow*) { return -4; }
int32_t start_resume_command(TransferWindow*) { return -4; }
bool name_opens_for_editing(TransferWindow*, const std::string&) { return false; }
bool is_media_name(TransferWindow*, const std::string&) { return false; }
