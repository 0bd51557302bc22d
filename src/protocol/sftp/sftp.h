// SFTP: the protocol engine for SFTP connections. It runs ssh as a child
// process (CTask) with the "sftp" subsystem and speaks SFTP version 3 over
// the child's standard input and output; ssh's standard error becomes the
// text that explains a failure. Every operation is a step function: {2, 1}
// while it waits (the child's output wakes the owner through the wake
// callbacks), then its final result.
//
// Use: SetCallbacks, ftp_open until final, then the operations (ftp_cwd,
// ftp_list, ftp_retrieve, ftp_store_setup + ftp_store...), then ftp_quit.
// Main run loop only. Requests are queued and written without blocking,
// whatever the child is doing.
#pragma once

#include "core/domain_error.h"
#include "model/coded_ffname_list.h"
#include "protocol/gftp.h"
#include "protocol/server_names.h"
#include "protocol/sftp/file_attributes.h"
#include "protocol/sftp/mem_buff.h"
#include "protocol/sftp/sftp_errors.h"
#include "transport/task.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class SFTP : public GFTP {
public:
    // Unique-name uploads give up after this many taken names.
    static constexpr int32_t kMaxUniqueNames = 1000;

    SFTP();
    ~SFTP() override;

    // Runs this command instead of ssh (tests and benchmarks: a server
    // program run directly, or ssh with options of their own).
    void SetChildCommand(std::vector<std::string> command) { child_command = std::move(command); }
    // Options given to ssh before its own (a test's key and known hosts).
    void SetSSHOptions(std::vector<std::string> options) { ssh_options = std::move(options); }

    // ---- Connecting ----
    pid_t ftp_child_pid() override { return task.GetPID(); }
    DomainError ftp_prepare(const char*, uint8_t, uint32_t, TextWindowRef*) override { return {}; }
    std::string ftp_open_failure_text(const char* host) override;
    bool ftp_schedule_retry() override;
    DomainError ftp_open(const char* host, uint16_t port, const char* user, char* password, uint8_t authCode,
                         bool protectData, bool validateCertificates) override;
    DomainError ftp_connection_lost(bool* lost) override;
    bool ftp_connected() override { return task.IsRunning(); }

    // ---- The connection ----
    DomainError ftp_tickle() override;
    DomainError ftp_noop() override;
    DomainError ftp_syst(char* folder, size_t size) override { return ftp_pwd(folder, size); }
    DomainError ftp_cwd(const char* path) override;
    DomainError ftp_cdup() override { return ftp_cwd(".."); }
    bool ftp_names_in_utf8() override { return server_names.NamesInUTF8(); }
    DomainError ftp_pwd(char* folder, size_t size) override;

    // ---- Listings and transfers ----
    // The listing's entries as they arrive; ftp_list hands them over whole
    // once the listing is complete.
    DomainError ListEntries(std::vector<CodedFFname>* list) { return sftp_list(list, nullptr); }
    DomainError ftp_list(CodedFFnameList* list) override;
    DomainError ftp_verbose_list(const char* arguments, char** text) override;
    // resumeOffset: where the download starts; length: in, the room in the
    // buffer (at least one block); out, the bytes placed by this call.
    DomainError ftp_retrieve(const char* name, bool binary, bool resume, char* buffer, int64_t resumeOffset,
                             int64_t* length, int64_t* fileSize, int64_t* modificationDate, bool* progress,
                             bool direct) override;
    // Remembered for the download under way: its FSTAT and first READs
    // are followed by the OPEN of this file, and its CLOSE by that file's
    // FSTAT and first READs, so that the next download finds its answers
    // waiting (see AheadRequests).
    void ftp_retrieve_next(const char* name) override { next_retrieve_name = name ? name : ""; }
    DomainError ftp_store_setup(const char* name, bool binary, bool resume, bool storeUnique, bool resumeUpload,
                                int64_t size, int64_t* resumeOffset) override;
    // Remembered for the upload under way: the SETSTAT and STAT of its
    // date are followed by an OPEN that creates this file only when it does
    // not exist (see AheadRequests).
    void ftp_store_next(const char* name) override { next_store_name = name ? name : ""; }
    bool ftp_can_send() override;
    int64_t ftp_bytes_unsent() override;
    DomainError ftp_store(const char* data, int64_t count, int32_t permissions, bool last, char* name, int nameSize,
                          int32_t* outPermissions, int64_t modificationDate, int64_t* outDate) override;

    // ---- Items ----
    DomainError ftp_delete(const char* name) override;
    DomainError ftp_rename(const char* oldName, const char* newName) override;
    DomainError ftp_mkdir(const char* name, int32_t* permissions) override;
    DomainError ftp_rmdir(const char* name) override;
    DomainError ftp_info(const char* name, int64_t* size, int64_t* date) override;
    DomainError ftp_size(const char* name, int64_t* size) override;
    DomainError ftp_modtime(const char* name, int64_t* date) override;
    DomainError ftp_set_modtime(const char* name, int64_t date) override;
    DomainError ftp_chmod(const char* name, int32_t permissions) override;
    DomainError ftp_abort() override;

    // ---- Ending ----
    DomainError ftp_quit() override;
    DomainError ftp_reset() override;

    // ---- Reports ----
    bool ftp_data_protected() override { return true; }
    bool ftp_control_protected() override { return true; }
    std::string ftp_server_message() override { return mServerMessage; }
    void SetHostKeyAccepted(bool accepted) override { host_key_accepted = accepted; }
    bool HostKeyAccepted() override { return host_key_accepted; }
    int32_t ServerVersion() const { return server_version; }

    // ---- FTP only: refused, nothing is sent ----
    DomainError ftp_account(const char*) override;
    DomainError ftp_set_macb(bool) override;
    DomainError ftp_toggle_dirstyle(bool*) override;
    DomainError ftp_set_mode(bool, bool) override;
    DomainError ftp_set_port(unsigned long, uint16_t) override;
    DomainError ftp_pasv(uint32_t*, uint16_t*) override;
    DomainError ftp_epsv(uint32_t*, uint16_t*) override;
    DomainError ftp_setup_dataconn(long, bool, bool, const char*) override;
    DomainError ftp_disconnect_dataconn(bool) override;
    DomainError ftp_xfer(bool, const char*, bool, char*, size_t) override;
    DomainError ftp_cmd(const char*, char*) override;
    DomainError ftp_user(const char*, char*) override;
    DomainError ftp_index(const char*, char**) override;
    DomainError ftp_pbsz(uint32_t) override { return {}; }
    DomainError ftp_prot(bool, bool) override { return {}; }
    uint32_t ftp_protection_buffer_size() override { return 0; }
    std::optional<std::vector<std::string>> ftp_peer_certificate() override { return std::nullopt; }
    void ftp_reset_data_connection_logic() override {}

    // `join_path` of the current folder and a name.
    static std::string join_path(const std::string& folder, const std::string& name);

private:
    // Channel callbacks.
    static void ReadCallback(CTask* task, const uint8_t* bytes, int32_t count, void* context);
    static void ErrorOutputCallback(CTask* task, const uint8_t* bytes, int32_t count, void* context);
    static void CanWriteCallback(CTask* task, void* context);
    static void ErrorCallback(CTask* task, DomainError error, void* context);
    static void ExitCallback(CTask* task, void* context);

    // ---- Wire layer ----
    uint32_t new_request_id();
    // Queues the packet composed at `packet_start` of out_buff and writes
    // what the child's input takes now.
    DomainError send_packet();
    DomainError flush_output();
    // A whole packet buffered (no error), SFTP_WOULD_BLOCK_ERR while one is
    // coming, or the stall failure (ETIMEDOUT, and the connection dropped)
    // when nothing came within the stall limit.
    DomainError read_packet();
    // Whether the stall limit has passed since reply_awaited_since; until
    // then the owner is asked to wake the engine at the deadline.
    bool reply_overdue();
    // reply_overdue for the answer to INIT, whose clock stands still while
    // ssh asks the user something.
    bool version_overdue();
    // Moves the whole buffered packet into `reply`.
    DomainError next_reply();
    DomainError send_string_request(uint8_t type, const std::string& text);
    DomainError send_string_attrs_request(uint8_t type, const std::string& text, const SFTPFileAttributes& attrs);
    DomainError send_handle_request(uint8_t type);
    DomainError get_status(uint32_t* outID = nullptr);
    DomainError parse_status(uint32_t* outID);
    DomainError expect_reply(uint8_t type, bool* expected);
    bool take_string(std::string* text);
    DomainError get_handle(std::string* outHandle);
    DomainError get_attrs(SFTPFileAttributes* attrs);
    void begin_packet();
    void set_server_message(const std::string& text);
    void append_server_message(const std::string& text);
    bool reply_has(uint32_t bytes) const { return reply.count() >= bytes; }
    // True, after withdrawing the wake-up, while a step waits for the
    // child: its output wakes the owner again.
    bool waiting(DomainError result)
    {
        if (result.IsInProgress())
            CancelWake();
        return result.IsInProgress();
    }
    bool blocked(DomainError result)
    {
        if (result == SFTP_WOULD_BLOCK_ERR)
            CancelWake();
        return result == SFTP_WOULD_BLOCK_ERR;
    }

    // Requests composed together reach the child in one write: while a
    // batch is open, sending only queues them in out_buff, and the batch's
    // end writes them. A failed write is kept as the stream's error, which
    // the next step returns.
    class RequestBatch {
    public:
        explicit RequestBatch(SFTP& owner) : sftp(owner) { ++sftp.batch_depth; }
        ~RequestBatch()
        {
            if (--sftp.batch_depth == 0)
                sftp.end_batch();
        }
        RequestBatch(const RequestBatch&) = delete;
        RequestBatch& operator=(const RequestBatch&) = delete;

    private:
        SFTP& sftp;
    };
    uint32_t batch_depth = 0;
    void end_batch();

    // ---- Request routines ----
    DomainError sftp_realpath(const std::string& path, std::string* resolved);
    DomainError sftp_getstat(const std::string& path, SFTPFileAttributes* attrs);
    DomainError sftp_setstat(const std::string& path, const SFTPFileAttributes& attrs);
    DomainError sftp_open_dir(const std::string& path);
    DomainError sftp_open_file(const std::string& path, uint32_t flags);
    DomainError sftp_close_item();
    DomainError sftp_getfstat(SFTPFileAttributes* attrs);
    DomainError sftp_setfstat(const SFTPFileAttributes& attrs);
    DomainError sftp_list(std::vector<CodedFFname>* list, char** text);
    // What ftp_list has read of the listing so far.
    std::vector<CodedFFname> list_entries;
    DomainError read_name_entries(std::vector<CodedFFname>* list, std::string* text);
    DomainError send_readdir();
    DomainError next_readdir_answer(uint8_t* type);
    DomainError end_listing(DomainError failure);
    DomainError simple_path_request(uint16_t& step, uint8_t type, const char* name);
    DomainError stat_item(const char* name, SFTPFileAttributes* attrs);

    // ---- Transfers ----
    DomainError retrieve_data(char* buffer, int64_t room, int64_t* length, bool* progress);
    DomainError send_read_request();
    DomainError send_open_request(const std::string& path, uint32_t flags);
    DomainError send_fstat_with_first_reads();
    DomainError send_fstat_and_close();
    void send_modtime_and_stat(const char* name, int64_t date);
    void send_next_store_open();
    void send_date_behind_close(int64_t date);
    void take_back_date_behind_close();
    DomainError pump_writes();
    DomainError process_write_acknowledgements();
    void pack_write();

    // Step counters of the operations.
    uint16_t open_step = 0, cwd_step = 0, rename_step = 0, delete_step = 0, mkdir_step = 0, rmdir_step = 0,
             retrieve_step = 0, store_setup_step = 0, store_step = 0, list_step = 0, setstat_op_step = 0;
    DomainError stream_error;
    // Step counters of the request routines.
    uint32_t open_dir_step = 0, open_file_step = 0, close_step = 0, getfstat_step = 0, setfstat_step = 0,
             realpath_step = 0, getstat_step = 0, setstat_step = 0;
    bool host_key_accepted = false;
    CTask task;
    pid_t askpass_pid = -1;  // the child registered with its askpass token
    mem_buff out_buff;   // requests not yet written to the child; during an upload, WRITE packets
    mem_buff read_buff;  // bytes from the child's standard output
    mem_buff error_buff; // the child's standard error
    mem_buff send_buff;  // upload data not yet packed into WRITE requests
    mem_buff reply;      // the reply being decoded, cut from read_buff
    uint32_t packet_start = 0;
    int32_t server_version = 0;
    int32_t max_block = 32768;
    int32_t max_outstanding = 16;
    uint32_t next_request_id = 1;
    uint32_t last_request_id = 0;
    std::string cwd;
    // How the connection's names pass between the server and UTF-8.
    ServerNames server_names;
    std::string handle;
    int64_t cur_offset = 0;
    std::string target_path;
    std::string store_name;
    int64_t remote_size = -1;
    uint32_t stored_permissions = 0;
    uint64_t stored_date = 0;
    std::string resolved_path;
    int32_t unique_count = 0;
    int64_t read_offset = 0;
    std::set<uint32_t> outstanding_acks;
    struct OutstandingRead {
        uint32_t id;
        int64_t offset;
    };
    std::deque<OutstandingRead> outstanding_reads;
    // A READ of max_block bytes at *offset on the handle `on`, queued.
    DomainError send_read_request(const std::string& on, int64_t* offset, std::deque<OutstandingRead>* queue);

    // ---- Requests sent ahead for the next download ----
    // The file named by ftp_retrieve_next is opened while the current
    // download runs, and once its handle has come, its FSTAT and first
    // READs go out behind the current file's CLOSE. Their replies are held
    // aside by id, whenever they come, until the download of that file
    // takes them back in order; any other operation first takes back what
    // was sent ahead: a handle that came (or comes) is closed and every
    // such reply is dropped.
    struct AheadRequests {
        std::string path;  // the file opened ahead; empty: nothing ahead
        bool created = false;  // an upload's new file, removed when not wanted
        uint32_t open_id = 0;
        uint32_t fstat_id = 0;  // 0: no FSTAT or READ sent ahead
        std::deque<OutstandingRead> reads;
        int64_t read_offset = 0;
    };
    AheadRequests ahead;
    std::string next_retrieve_name;
    std::string next_store_name;
    std::set<uint32_t> held_ids;                   // replies to hold aside when they come
    std::map<uint32_t, std::string> held_replies;  // whole packets held aside, by id
    std::set<uint32_t> dropped_ids;                // replies to drop when they come
    uint32_t close_on_handle_id = 0;               // a dropped OPEN whose handle is closed when it comes
    std::string remove_on_handle_path;             // and the file it created, removed then
    uint32_t removal_id = 0;                       // the REMOVE of such a file, until its reply comes
    bool sending_ahead = false;
    bool adopted_store_open = false;  // ftp_store_setup waits for the OPEN sent ahead
    // Moves the whole replies at the front of read_buff that are held or
    // dropped out of the way.
    void set_aside_replies();
    void drop_reply(uint32_t id, const uint8_t* packet, uint32_t length);
    // create: the OPEN of an upload, which makes the file only when it is
    // new (the EXCL flag), so that taking it back never touches a file the
    // server had.
    void send_ahead_open(const std::string& path, bool create);
    void take_back_file(const std::string& opened, const std::string& createdPath);
    void send_ahead_reads();
    // The download of the file opened ahead takes what was sent for it,
    // once the OPEN's reply is held: the held replies go back to the front
    // of read_buff and the OPEN's reply is the next one expected.
    void adopt_ahead();
    void abandon_ahead();
    // Before an OPEN of its own: what became of the OPEN sent ahead, which
    // is taken back unless `fits` says it is this open's.
    enum class AheadOpen { None, Waiting, Adopted };
    AheadOpen settle_ahead_open(bool fits);
    // Takes back a new file made ahead for an upload; true while its
    // removal has not been answered.
    bool taking_back_new_file();
    void forget_ahead();
    // A listing's READDIRs not yet answered, oldest first; how many NAME
    // batches it has read; how it ends once those answers are in.
    std::deque<uint32_t> readdir_ids;
    uint32_t name_batches = 0;
    DomainError list_result;
    bool got_eof = false;
    // Once the server has answered INIT, a reply outside a transfer waits
    // at most the stall limit from the last request written or the last
    // bytes received.
    bool replies_timed = false;
    uint32_t reply_awaited_since = 0;
    bool currently_sending = false;
    bool output_ended = false;
    bool resume_upload = false;
    // An upload's FSTAT and CLOSE are in flight together.
    bool close_pipelined = false;
    uint32_t close_request_id = 0;
    // An upload's SETSTAT of the date and the STAT that reads it back are
    // in flight together.
    bool stat_pipelined = false;
    uint32_t stat_request_id = 0;
    // Those two went out behind the FSTAT and CLOSE, with the next file's
    // OPEN; the FSTAT's times are the ones the file gets back should the
    // CLOSE fail.
    bool date_pipelined = false;
    uint32_t setstat_request_id = 0;
    SFTPFileAttributes written_times;
    DomainError store_after_close;
    SFTPFileAttributes scratch_attrs;
    std::string scratch_path;
    std::vector<std::string> child_command;
    std::vector<std::string> ssh_options;
};
