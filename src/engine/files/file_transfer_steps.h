// The steps of downloading, uploading, viewing and editing one file, as the
// poll step runs them, and the entry points the windows call into them.
#pragma once

#include <cstdint>
#include <filesystem>

class CodedFFnameList;

struct TransferWindow;

// ---- Downloads (download_steps.cpp) ----
void step_download_file_start(TransferWindow* tw);   // 111, 120, 126, 153, 154, 155
void step_download_retrieving(TransferWindow* tw);   // 112, 121, 127, 164
void step_download_canceling(TransferWindow* tw);    // 150, 151, 152
void step_restart_start(TransferWindow* tw);         // 163
void step_retry_retrieving_start(TransferWindow* tw);  // 403: a retry resumes the partial file
// The continuation of the download-folder question: the file starts in
// the chosen folder.
void start_item_download(TransferWindow* tw, bool binhex, int16_t state, const std::filesystem::path& folder);

// ---- Uploads (upload_steps.cpp) ----
void step_upload_setting_up(TransferWindow* tw);  // 113, 130
void step_upload_sending(TransferWindow* tw);     // 114, 135
void step_upload_closing(TransferWindow* tw);     // 115, 136

// ---- Text views and the verbose listing (view_steps.cpp) ----
void step_view_file_start(TransferWindow* tw);        // 139
void step_view_file_retrieving(TransferWindow* tw);   // 140
void step_view_getting_list(TransferWindow* tw);      // 141
// The view uses the text window rather than a preview or an edit download.
bool view_uses_text_window(TransferWindow* tw);

// ---- Edits (edit_downloads.cpp) ----
// The end of an edit download: the copy opens in its editor (or joins the
// previews) and the command goes on with its next name.
void open_downloaded_copy(TransferWindow* tw);
// A view that previews its files (flags 0x4 or 0x10): each copy is cached
// and shown in the preview panel, never opened in an editor nor uploaded.
bool view_is_preview(const TransferWindow* tw);
// A preview of a file the cache holds: no transfer, the command goes on;
// false when the file must be downloaded.
bool preview_from_cache(TransferWindow* tw);
// The edit command goes on with its next name, or ends successfully.
void continue_edit_command(TransferWindow* tw);
// Creates an empty local file for each item and opens it for editing; 0 or
// the first error.
int16_t open_downloaded_file(TransferWindow* tw, const CodedFFnameList& items, uint64_t flags);
