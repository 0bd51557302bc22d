// A transfer window's own download and upload records, and what its file
// transfer steps do with them: start a download into a folder, hand it the
// received chunks, finish it; keep the resume record of an interrupted
// download; pull encoded bytes for an upload. WindowTransferData is the
// engine's definition of the transfer-data service (resume records included)
// that start-up installs.
#pragma once

#include "engine/services/transfer_data_services.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TransferWindow;

// ---- Downloads ----
struct DownloadStart {
    std::string name;  // the name on the server
    bool binary = false;
    bool binhex_text = false;  // text that may hold BinHex: keep only the decoded file
    bool overwrite = false;
    std::filesystem::path folder;
    int32_t server_type = 0;
    bool user_started = false;  // may open the file afterwards
    bool decode = false;
};
void begin_window_download(TransferWindow* tw, const DownloadStart& start);
// One chunk: 0 done, 1 more expected, negative a decoder or file error.
// Finished files join the command's list of downloaded files.
int16_t window_download(TransferWindow* tw, const char* bytes, int64_t count, int64_t mod_time, bool last);
// (abort) deletes the file; (complete) ends it normally; neither keeps the
// partial file.
void finish_window_download(TransferWindow* tw, bool abort, bool complete);
// The local file of the download; false when there is none.
bool window_download_file(TransferWindow* tw, std::filesystem::path& file);

// ---- Resume records of interrupted downloads ----
struct ResumePoint {
    std::string name;  // the file's name on the server (the last part of the record's address)
    std::filesystem::path folder;
    int64_t bytes_received = 0;
    int16_t format = 0;
    bool binary = false;
    bool macbinary = false;
    bool binhex_text = false;
    std::string state;  // the decoder's saved state
};
// The record of a partial file; none when the file has none.
std::optional<ResumePoint> find_resume_point(const std::filesystem::path& partial);
// Marks the record as taken by the window; false when none is free.
bool take_resume_point(TransferWindow* tw, const std::filesystem::path& partial);
// Restarts the window's download from the record; 0 on success.
int16_t restore_window_download(TransferWindow* tw, const ResumePoint& point, int32_t server_type, bool user_started);
void remove_window_resume_record(TransferWindow* tw);
// The remote item's address without its password (the identity of a
// resume record): the window's connection, folder and cur_name.
std::string window_item_address(TransferWindow* tw, const std::string& name);

// ---- Uploads ----
Uploader& window_uploader(TransferWindow* tw);
int64_t window_upload_file_size(TransferWindow* tw);
int16_t window_upload_format(TransferWindow* tw);
int64_t window_upload_encoded_size(TransferWindow* tw);
int16_t window_upload_set_position(TransferWindow* tw, int64_t offset);
// Fills up to `count` bytes; count receives the bytes produced. 0: these
// are the last bytes, 1: more follow, negative: an error.
int16_t window_upload(TransferWindow* tw, char* buffer, int64_t& count);
// A walk over the chosen items (command 7).
void window_init_upload(TransferWindow* tw, const std::vector<std::filesystem::path>& items, int16_t text_format,
                        int16_t binary_format, int16_t eol_style, int32_t server_type);
// The next item of the walk into cur_name: 1 an item, 0 the walk is
// complete, negative an error.
int16_t window_enumerate_upload_items(TransferWindow* tw);
// Before a retry: back to the start with no file open.
void window_close_upload_file(TransferWindow* tw);

class WindowTransferData : public TransferDataServices {
public:
    void finish_download(TransferWindow* tw, bool abort) override;
    void close_upload(TransferWindow* tw) override;
    int16_t begin_upload(const BeginUploadArgs& args) override;
    int get_download_fsref(TransferWindow* tw, std::filesystem::path& file) override;
    bool UpdateResumeRecord(TransferWindow* tw, bool periodic) override;
};

// Installs the service above (start-up, once).
void InstallWindowTransferData();
