// The families of window states beyond connecting and idling. The poll step
// offers a window's step to each family in turn; a family runs it and
// answers true when the state is one of its own, false otherwise. Each
// family also defines the operations of CommandSteps that belong to it.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <string>

struct TransferWindow;

// Retries and reconnection, scripted-request replies, the new-connection
// window, protection negotiation (retry_steps.cpp and its neighbours).
bool run_retry_step(TransferWindow*);
void schedule_reconnect(TransferWindow*);
void resume_apple_event(TransferWindow*, DomainError);
uint32_t suspended_event_class(uint64_t id);
void new_connection_window(TransferWindow*, DomainError);

// ssh prompts and connection errors (ssh_prompt_steps.cpp).
bool run_ssh_prompt_step(TransferWindow*);
void do_poll_connect_error(TransferWindow*, DomainError);

// Folder navigation, listings, single-item and name commands
// (navigation_steps.cpp).
bool run_navigation_step(TransferWindow*);

// Downloading, uploading, viewing and editing files (file_transfer_steps.cpp).
bool run_file_transfer_step(TransferWindow*);
int32_t start_upload_command(TransferWindow*);
int32_t start_verbose_list_command(TransferWindow*);
int32_t start_resume_command(TransferWindow*);
bool name_opens_for_editing(TransferWindow*, const std::string& name);
bool is_media_name(TransferWindow*, const std::string& name);

// Recursive walks, the preflight queue, recursive upload and mirroring
// (walk_steps.cpp).
bool run_walk_step(TransferWindow*);

// Server-to-server transfers (server_to_server_steps.cpp).
bool run_server_to_server_step(TransferWindow*);
void end_recursive_operation(TransferWindow*, DomainError);
