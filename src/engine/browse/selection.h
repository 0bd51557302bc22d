// The selection of a window's file list as the commands see it, name lists
// for the commands, and the set-up of a one-file upload.
#pragma once

#include "model/coded_ffname_list.h"

#include <cstdint>
#include <filesystem>
#include <set>

struct TransferWindow;

bool selection_is_multiple(TransferWindow* tw);
bool selection_has_folder(TransferWindow* tw);
bool selection_has_items(TransferWindow* tw);
bool indexes_are_multiple(TransferWindow* tw, const std::set<int>& rows);
bool indexes_have_folder(TransferWindow* tw, const std::set<int>& rows);
// Empties `names`, then appends the selected entries (or those at `rows`)
// in row order.
void get_selected_names(TransferWindow* tw, CodedFFnameList& names);
void get_names_at_indexes(TransferWindow* tw, const std::set<int>& rows, CodedFFnameList& names);

// The line endings of a text upload: SFTP takes the preference when it
// names a style, FTP always converts to CR LF.
int16_t upload_eol_style(const TransferWindow* tw);
// Sets up the window's upload encoder for one local file; 0 on success. No
// step of the window starts while it works.
int16_t begin_window_upload(TransferWindow* tw, int16_t format_code, const std::filesystem::path& file);
