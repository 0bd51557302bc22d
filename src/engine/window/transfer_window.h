// The engine's record of one transfer window, and the table of 256 records
// that lives for the whole run. Every engine function takes a record; a
// window that opens takes a free slot, and one that closes gives it back.
//
// Use: AllocateTransferWindows once at start-up (after the preferences),
// then ReconstructTransferWindow when a window opens in a slot and again
// after it closed; TransferWindowFromID finds a record by its id. Callbacks
// that may outlive a window hold its id, never the record's address: ids
// come from one program-wide counter and are never reused, so a stale id
// finds nothing even after its slot was reused.
#pragma once

#include "core/deferred_text.h"
#include "core/domain_error.h"
#include "core/error_handler.h"
#include "core/services_text_window.h"
#include "engine/commands/queued_command.h"
#include "engine/walk/transfer_preflight.h"
#include "model/item_access_spec.h"
#include "model/coded_ffname_list.h"
#include "protocol/gftp.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TransferWindow;
// Opaque to the engine: the window's transfer-status entry, download
// decoder and upload encoder, kept by the libraries that own them.
struct TransferStatusEntry;
struct Downloader;
struct Uploader;
class TransferWindowController;

inline constexpr int kTransferWindowCount = 256;
inline constexpr int kDirStackSize = 64;

// A function that ends a command: takes the window, returns nothing.
using TransferWindowContinuation = std::function<void(TransferWindow*)>;

// The window's own queue of poll requests: a request carries only the id
// the port was made for and is delivered on a later turn of the main run
// loop, so a request that outlives its window reaches nothing.
class PollPort {
public:
    PollPort() = default;
    explicit PollPort(uint32_t windowID) : mWindowID(windowID) {}
    uint32_t WindowID() const { return mWindowID; }
    // Posts one request; never waits.
    void Post() const;

private:
    uint32_t mWindowID = 0;
};

// What exists only while a window is open: created when it opens,
// destroyed when it closes.
struct TransferWindowAnnex {
    TransferWindowController* controller = nullptr;
    std::deque<std::string> folder_history;  // front: the most recent folder
    TransferWindowContinuation success_continuation;
    TransferWindowContinuation failure_continuation;
    std::shared_ptr<const Utilities::ApplicationRef> application;  // the command's, to open or edit with
    std::vector<std::filesystem::path> downloaded_files;   // in the order completed
    std::deque<QueuedCommand> command_queue;             // appended at the back
    std::optional<QueuedCommand> current_queued_command;  // the one most recently taken

    // Recursive walks: the steps between the counting and the transfer
    // pass, the step at hand, and what Get Info found.
    TransferPreflight transfer_queue;
    TransferSpecPtr mCurTransferSpec;
    std::vector<ItemAccessSpecPtr> info_items;

    // A location opened as a folder that the server would not enter, while
    // the server is asked whether it is a file: the refusal and its reply.
    std::optional<DomainError> refused_location;
    std::string refused_location_reply;
};

struct DirStackEntry {
    std::optional<std::string> path;
    std::shared_ptr<CodedFFnameList> list;
};

// The cached summary of the selected rows. An empty selection is valid
// with no_folder and no_file set and everything else clear.
struct SelectionSummary {
    bool valid = false;
    bool folder = false;      // some entry is a folder (code 1)
    bool file = false;        // some entry is a file (code 3)
    bool alias = false;       // some entry is an alias or link (code 4)
    bool not_folder = false;  // some entry is not a folder
    bool not_file = false;    // some entry is not a file
    bool no_folder = false;   // no entry is a folder
    bool no_file = false;     // no entry is a file
    bool items = false;       // at least one row is selected
    bool multiple = false;    // two or more rows are selected
};

struct TransferWindow {
    TransferWindow();
    ~TransferWindow();
    TransferWindow(const TransferWindow&) = delete;
    TransferWindow& operator=(const TransferWindow&) = delete;

    PollPort poll_port;
    std::unique_ptr<TransferWindowAnnex> mAnnex;  // none for a free slot
    int16_t ludra_state = 0;                      // changed only by set_state
    char hostname[200] = {};
    uint16_t port_number = 21;
    char username[100] = {};
    char password[100] = {};
    int32_t connection_type = 0;  // legacy: 0 plain, 1 GSSAPI, 2 Kerberos 4, 3 SSH, 4 TLS
    bool encrypt_traffic = false;
    bool validate_certificates = true;
    char initial_path[512] = {};
    char home_dir[512] = {};
    char work_dir[512] = {};  // valid only while work_dir_valid; empty: the server's current folder
    char list_dir[512] = {};
    CodedFFname cur_name;
    std::shared_ptr<CodedFFnameList> file_list;
    int64_t list_date = 0;
    std::shared_ptr<CodedFFnameList> namelist;
    std::shared_ptr<CodedFFnameList> info_list;
    bool view_window_valid = false;
    TextWindowRef view_window;
    std::optional<TextWindowRef> message_window;
    DirStackEntry dir_stack[kDirStackSize];
    int16_t dir_stack_top = 0;
    int16_t dir_stack_base = 0;
    TransferStatusEntry* status = nullptr;
    Downloader* downloader = nullptr;
    Uploader* uploader = nullptr;
    std::unique_ptr<GFTP> protocol;  // none while not connected
    int16_t last_state = 0;
    char new_name[512] = {};
    std::filesystem::path temp_folder;
    bool binary_xfer = false;
    bool macbin_xfer = false;
    bool store_unique = false;
    bool resume_upload = false;
    bool mirror_xfer = false;
    bool delete_strays = false;
    bool decode_download = false;
    bool double_click_dnld = false;
    bool get_dnld = false;
    bool gurl_dnld = false;
    bool parent_after_put = false;
    bool quit_after_put = false;
    bool remove_temp_folder = false;
    bool awaiting_attention = false;
    std::vector<char> upload_buffer;
    std::filesystem::path local_folder;
    uint32_t tickle_tick = 0;
    uint32_t idle_since = 0;
    uint32_t cur_cmd = 0;
    uint32_t last_cmd = 0;
    uint64_t suspended_event = 0;
    std::vector<std::filesystem::path> local_files;
    uint64_t cmd_flags = 0;
    int64_t resume_offset = 0;
    int64_t info_file_count = 0;
    int64_t info_folder_count = 0;
    int64_t info_total_size = 0;
    uint32_t resume_record_tick = 0;
    // The approximate size of the file being downloaded (the listing's, or
    // the server's answer), 0 while unknown; a resume record's total.
    int64_t download_approx_size = 0;
    // The modification date the server gave for the file being downloaded
    // (MDTM, or SFTP's attributes), 0 while unknown; the local copy keeps it.
    int64_t download_server_date = 0;
    int32_t decoder_result = 0;
    int32_t last_download_error = 0;  // the last download step's result when negative, else 0
    bool window_open = false;
    bool polling = false;
    bool poll_posted = false;  // a poll_soon request waits on the main loop, not yet run
    bool work_dir_valid = false;
    bool info_valid = false;
    bool file_list_valid = false;
    bool file_list_was_valid = false;
    bool view_pending_cr = false;
    TransferWindow* partner = nullptr;
    int16_t partner_next_state = 0;
    uint16_t pasv_port = 0;
    uint32_t pasv_address = 0;
    int32_t handoff_length = 0;
    bool handoff_last = false;
    TransferWindow* drag_source = nullptr;
    DomainError answer_result;
    bool answered = false;
    char answer_text[100] = {};
    uint32_t poll_again = 0;
    bool sent_saved_password = false;
    // What the user typed at ssh's password question in this attempt; it
    // becomes `password` once the login succeeds, so a reconnection logs in
    // with it as a new connection would.
    char typed_password[100] = {};
    DomainError connect_error;
    std::string download_mode;  // "Automatic", "Text" or "Binary"
    uint32_t download_mode_code = 0;
    uint32_t upload_format = 0;
    bool busy_cursor = false;
    bool mouse_inside = false;  // the pointer is over the file list
    std::string command_failure_description;
    DeferredText failure_description;  // made when an error message reads it
    ErrorHandler error_handler;
    uint32_t window_id = 0;
    uint32_t port_retries = 0;
    uint32_t pasv_retries = 0;
    bool eol_state = false;
    bool poll_pending = false;
    uint32_t power_connection = 0;
    bool prevent_sleep = false;
    void* power_port = nullptr;  // none until the first registration
    uint32_t power_notifier = 0;
    bool cached_data_protected = false;
    int32_t server_type = 0;
    bool cached_macbinary = false;
    bool cached_unix_paths = false;
    bool cached_unix_listing = false;
    int64_t ftp_store_high_water_mark = 0;
    bool upload_retrying = false;
    bool resume_on_retry = false;
    uint32_t progress_tick = 0;
    int64_t last_unsent = 0;
    bool upload_completed = false;
    uint32_t last_data_tick = 0;
    int64_t retrieve_high_water_mark = 0;
    bool retry_resume_download = false;
    std::filesystem::path retry_local_file;
    int32_t retry_resume_state = 0;
    bool list_arrived = false;
    uint32_t list_start_tick = 0;
    bool retrying = false;
    uint32_t retry_start_tick = 0;
    uint32_t retry_count = 0;
    uint32_t stall_count = 0;
    uint32_t retry_reconnect_count = 0;
    DomainError retry_error;
    char retry_message[4096] = {};
    std::string retry_command_failure_description;
    std::string retry_failure_description;
    char retry_work_dir[512] = {};
    int32_t retry_failed_state = 0;
    int16_t retry_state = 0;
    bool retry_work_dir_valid = false;
    uint32_t reconnect_tick = 0;
    uint32_t retry_tickle_tick = 0;
    uint32_t cmd_start_tick = 0;
    bool updating_controls = false;
    bool validation_cache_valid = false;
    bool validation_cache_value = false;
    SelectionSummary selection_summary;
    bool did_preflight = false;
    bool is_preflight = false;
    int32_t missing_local_depth = 0;
    int32_t existing_local_depth = 0;

    // Recursive walks: listing entries refused as names (empty, ".", "..",
    // holding '/' or a line end) since the command started, and the error
    // that the walk then ends with instead of success.
    int32_t walk_refused_entries = 0;
    // Server paths of the items a recursive command skipped because the
    // path would not fit the window's 512-byte path fields (nothing is sent
    // for them); the command then ends with an error naming them. A
    // recursive upload skips everything below such a folder: the depth of
    // the folder being skipped, 0 when none is.
    std::vector<std::string> walk_long_paths;
    int32_t walk_long_path_skip_depth = 0;
    // The entry entered turned out to be a link (its path is not the
    // parent's joined with its name, or a folder already on the stack): the
    // backtrack returns to the parent without leaving a local folder.
    bool walk_link_return = false;
    // Names the listing step left out of the top folder's listing (links),
    // which still count when local strays are judged.
    std::vector<std::string> walk_unlisted_names;
    // Get Info could not describe an item: the rest of the command's items
    // are counted without being described (one report, not one per item).
    bool walk_info_items_failed = false;

    // The window's one-shot wake-up timer: only the earliest pending
    // wake-up is kept.
    uint64_t wake_timer = 0;
    uint32_t wake_tick = 0;

    // Downloads, uploads, views and edits of files: the window's own
    // download and upload records (downloader and uploader point into
    // them), and the byte counts of the file in transfer.
    std::shared_ptr<Downloader> downloader_storage;
    std::shared_ptr<Uploader> uploader_storage;
    int64_t xfer_bytes = 0;   // received, or handed to the protocol engine
    int64_t xfer_unsent = 0;  // of those handed over, not yet sent

    // ssh host keys: the fingerprint of the changed host key the user
    // approved; ssh's first-seen question for the reconnection is answered
    // without asking only for this very key.
    std::string approved_host_key_fingerprint;

    // Copies between servers, on the destination: the bytes relayed for the
    // current file, and a skipped file whose opened store is aborted and
    // whose empty file is deleted (the step of that clean-up).
    int64_t relayed_bytes = 0;
    bool relay_skip_file = false;
    int16_t relay_skip_step = 0;
};

// The table; empty until AllocateTransferWindows.
extern TransferWindow* twinds;

// Builds the 256 records in slot order, once; a failed construction
// destroys those already built, frees the table and propagates.
void AllocateTransferWindows();
// Destroys the record in the slot and constructs it again: a new id, the
// construction values, no annex.
void ReconstructTransferWindow(TransferWindow* tw);
// The first slot whose id equals `id`; none for 0 or an id no slot holds.
TransferWindow* TransferWindowFromID(uint32_t id);

// Copies text into a fixed text field, cut to fit with its terminating zero.
template <size_t N>
void SetTextField(char (&field)[N], const std::string& text)
{
    const size_t length = text.size() < N ? text.size() : N - 1;
    text.copy(field, length);
    field[length] = '\0';
}
