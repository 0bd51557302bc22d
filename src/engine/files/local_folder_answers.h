// The answers of the local-folder questions of a download: the folder for
// a download chosen (or the question cancelled), and the destination folder
// a recursive download makes when it needs one.
#pragma once

#include <filesystem>
#include <string>

struct TransferWindow;

// Starts the recursive download of namelist from work_dir.
void start_recursive_get(TransferWindow* tw);
void download_folder_chosen(TransferWindow* tw, const std::filesystem::path& folder);
void download_folder_cancelled(TransferWindow* tw);
// Makes the folder `name` in `parent` as the download's destination; a
// failure ends the command and passes on to the caller.
void create_dir(TransferWindow* tw, const std::filesystem::path& parent, const std::string& name);
void create_dir_cancelled(TransferWindow* tw);
