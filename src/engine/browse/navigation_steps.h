// The steps of folder changes, listings and single-item commands, and the
// judgements of protocol answers they share. navigation_steps.cpp hands
// each of these states to its step.
#pragma once

#include "core/domain_error.h"

#include <string>

struct TransferWindow;

// Folder changes (folder_steps.cpp).
void step_changing_dir(TransferWindow* tw);    // 108, 109, 110
void step_getting_wd(TransferWindow* tw);      // 104
void step_home_relative(TransferWindow* tw);   // 156 to 161, 167
// The listing (listing_steps.cpp).
void step_getting_list(TransferWindow* tw);    // 105
// Single-item commands (item_command_steps.cpp).
void step_renaming(TransferWindow* tw);        // 118, 220
void step_making_dir(TransferWindow* tw);      // 119
void step_quote_cmd(TransferWindow* tw);       // 138
void step_site_index(TransferWindow* tw);      // 162
void step_setting_perms(TransferWindow* tw);   // 219
// Takes the next (old, new) pair of namelist into cur_name and new_name,
// skipping pairs whose paths are equal, and names it in the failure
// description; false when no pair is left.
bool take_next_rename_pair(TransferWindow* tw, bool move);

// The server refused the request (no such item, no permission, a general
// refusal, a name that cannot be sent): the connection stays up.
bool is_server_refusal(DomainError error, bool not_a_folder_counts);
// A name the server's command line cannot carry whole: a CR or LF on an FTP
// connection. The refusal's error, or no error.
DomainError check_name_for_server(TransferWindow* tw, const char* name);
// The engine's last server message, empty without an engine.
std::string server_message(TransferWindow* tw);
