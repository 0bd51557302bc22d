// The SFTP engine's downloads and uploads: pipelined READ and WRITE
// requests, resume and unique names.
#include "protocol/sftp/sftp.h"

#include "core/exception_logging.h"
#include "core/transcript.h"
#include "model/listing_entry_conversions.h"
#include "prefs/preferences_table.h"
#include "protocol/sftp/assertion_report.h"
#include "system/text_utilities.h"

#include <ctime>
#include <utility>

using namespace sftp;

namespace {

// The server's copy is already as long as the local file (as over FTP).
constexpr DomainError kUploadAlreadyComplete{kErrorDomainMacOS, -30042};
// A new WRITE is packed only when less than this waits to be written.
constexpr uint32_t kRepackThreshold = 1500;
// Replies a download lets come before it sends that many READs again.
constexpr size_t kReadsPerRefill = 4;

std::string UniqueName(const std::string& name, int32_t count)
{
    if (count <= 0)
        return name;
    const size_t dot = name.rfind('.');
    const std::string suffix = " " + std::to_string(count);
    if (dot == std::string::npos || dot == 0)
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

bool Tolerated(DomainError result)
{
    return result == SFTP_FAILURE_ERR || result == SFTP_OP_UNSUPPORTED_ERR || result == SFTP_NO_SUCH_FILE_ERR;
}

}  // namespace

// ---- Downloads ----

DomainError SFTP::ftp_retrieve(const char* name, bool, bool, char* buffer, int64_t resumeOffset, int64_t* length,
                               int64_t* fileSize, int64_t* modificationDate, bool* progress, bool)
{
    const int64_t room = *length;
    *length = 0;
    if (fileSize)
        *fileSize = 0;
    if (modificationDate)
        *modificationDate = 0;
    if (progress)
        *progress = false;
    auto fail = [this](DomainError error) {
        ftp_reset();
        return error;
    };
    switch (retrieve_step) {
    case 0: {
        if (open_file_step == 0) {
            target_path = join_path(cwd, name);
            const bool fits =
                !ahead.created && ahead.path == target_path && (ahead.fstat_id == 0 || resumeOffset == 0);
            if (settle_ahead_open(fits) == AheadOpen::Waiting)
                return kDomainErrorInProgress;
        }
        const DomainError result = sftp_open_file(target_path, SSH2_FXF_READ);
        if (waiting(result))
            return result;
        // The FSTAT and READs sent ahead, if any, are this download's own.
        const AheadRequests taken = std::move(ahead);
        forget_ahead();
        // The server's refusal of this file (a failure status too): the
        // answer came whole and nothing else is outstanding, so the
        // connection stays.
        if (result == SFTP_NO_SUCH_FILE_ERR || result == SFTP_PERMISSION_DENIED_ERR || result == SFTP_FAILURE_ERR)
            return result;
        if (result)
            return fail(result);
        if (progress)
            *progress = true;
        remote_size = -1;
        cur_offset = read_offset = resumeOffset;
        outstanding_reads.clear();
        got_eof = false;
        RequestBatch batch(*this);
        if (taken.fstat_id != 0) {
            getfstat_step = 1;
            last_request_id = taken.fstat_id;
            outstanding_reads = taken.reads;
            read_offset = taken.read_offset;
        } else if (const DomainError sent = send_fstat_with_first_reads()) {
            return fail(sent);
        }
        send_ahead_open(next_retrieve_name.empty() ? std::string() : join_path(cwd, next_retrieve_name), false);
        next_retrieve_name.clear();
        retrieve_step = 1;
        [[fallthrough]];
    }
    case 1: {
        const DomainError result = sftp_getfstat(&scratch_attrs);
        if (waiting(result))
            return result;
        if (!result) {
            if (scratch_attrs.IsFolder())
                return fail(SFTP_IS_A_FOLDER_ERR);
            if (scratch_attrs.Has(SFTPFileAttributes::SIZE))
                remote_size = int64_t(scratch_attrs.size);
            if (scratch_attrs.Has(SFTPFileAttributes::ACMODTIME) && modificationDate)
                *modificationDate = int64_t(scratch_attrs.mtime) + kSecondsFrom1904To1970;
        } else if (!Tolerated(result)) {
            return fail(result);
        }
        if (progress)
            *progress = true;
        retrieve_step = 2;
        [[fallthrough]];
    }
    case 2: {
        if (fileSize && remote_size >= 0)
            *fileSize = remote_size;
        const DomainError result = retrieve_data(buffer, room, length, progress);
        if (result.IsInProgress())
            return result;
        if (result)
            return fail(result);
        retrieve_step = 3;
        [[fallthrough]];
    }
    case 3: {
        if (fileSize && remote_size >= 0)
            *fileSize = remote_size;
        if (close_step == 0) {
            RequestBatch batch(*this);
            if (const DomainError sent = send_handle_request(SSH2_FXP_CLOSE))
                return fail(sent);
            close_step = 1;
            send_ahead_reads();
        }
        const DomainError result = sftp_close_item();
        if (waiting(result))
            return result;
        if (result)
            return fail(result);
        retrieve_step = 0;
        return {};
    }
    default:
        SFTP_CHECK(!"a known ftp_retrieve step");
        return fail(SFTP_BAD_REPLY_ERR);
    }
}

DomainError SFTP::send_read_request()
{
    return send_read_request(handle, &read_offset, &outstanding_reads);
}

DomainError SFTP::send_read_request(const std::string& on, int64_t* offset, std::deque<OutstandingRead>* queue)
{
    begin_packet();
    out_buff.putnet32(uint32_t(on.size()) + 21);
    out_buff.putbyte(SSH2_FXP_READ);
    const uint32_t id = new_request_id();
    out_buff.putnet32(id);
    out_buff.putstring(on.data(), uint32_t(on.size()));
    out_buff.putnet64(uint64_t(*offset));
    out_buff.putnet32(uint32_t(max_block));
    if (const DomainError sent = send_packet())
        return sent;
    queue->push_back({id, *offset});
    *offset += max_block;
    return {};
}

// The FSTAT after the OPEN, with the first READs behind it: the server
// answers requests on one handle in order, so the size arrives first and
// a small file needs no round trip of its own for its data. Without
// several outstanding reads, one READ goes along. Reads change nothing on
// the server, so they are harmless when the size shows a folder (the
// connection is then reset) or stays unknown (the replies are taken in
// order as usual).
DomainError SFTP::send_fstat_with_first_reads()
{
    if (const DomainError sent = send_handle_request(SSH2_FXP_FSTAT))
        return sent;
    getfstat_step = 1;
    const uint32_t fstatID = last_request_id;
    const size_t reads = MultipleOutstandingSFTPReads.Get() ? 2 : 1;
    for (size_t i = 0; i < reads; ++i)
        if (const DomainError sent = send_read_request())
            return sent;
    // The FSTAT's reply is the next one expected.
    last_request_id = fstatID;
    return {};
}

// Step 2 of a download: keeps the READ pipeline full and copies DATA
// replies into the caller's buffer. No error at the end of the file.
DomainError SFTP::retrieve_data(char* buffer, int64_t room, int64_t* length, bool* progress)
{
    for (;;) {
        if (!got_eof) {
            // Without a known size, one request at a time until the end shows.
            const size_t limit =
                MultipleOutstandingSFTPReads.Get() && remote_size >= 0 ? size_t(max_outstanding) : 1;
            // The pipeline is topped up once a few replies have come, in one
            // write: a write per reply would cost this engine, ssh and the
            // server a wake-up and a packet each.
            const size_t refillAt = limit > kReadsPerRefill ? limit - kReadsPerRefill : 0;
            if (outstanding_reads.size() <= refillAt) {
                RequestBatch batch(*this);
                // One request past the known size goes out with the others, so
                // the end of the file shows without a round trip of its own.
                while (outstanding_reads.size() < limit &&
                       (outstanding_reads.empty() || read_offset < remote_size + max_block)) {
                    if (const DomainError sent = send_read_request())
                        return sent;
                    if (progress)
                        *progress = true;
                }
            }
        }
        if (room - *length < max_block) {
            WakeNow();
            return kDomainErrorInProgress;
        }
        const DomainError result = read_packet();
        if (blocked(result))
            return kDomainErrorInProgress;
        if (result)
            return result;
        if (progress)
            *progress = true;
        if (read_buff.getmark() < 9 || outstanding_reads.empty())
            return SFTP_BAD_REPLY_ERR;
        read_buff.getnet32();
        const uint8_t type = read_buff.getbyte();
        const uint32_t id = uint32_t(read_buff.getnet32());
        const OutstandingRead cur_cmd = outstanding_reads.front();
        if (!SFTP_CHECK(id == cur_cmd.id))
            return SFTP_BAD_REPLY_ERR;
        outstanding_reads.pop_front();
        if (type == SSH2_FXP_DATA) {
            if (read_buff.getmark() < 4)
                return SFTP_BAD_REPLY_ERR;
            const uint32_t n = uint32_t(read_buff.getnet32());
            // Empty data is not the end of the file (only an EOF status is),
            // and more than was asked for would not fit the caller's buffer.
            if (n == 0 || n > uint32_t(max_block) || n > read_buff.getmark())
                return SFTP_BAD_REPLY_ERR;
            if (!SFTP_CHECK(cur_offset == cur_cmd.offset))
                return SFTP_BAD_REPLY_ERR;
            uint32_t taken = n;
            read_buff.getbytes(buffer + *length, &taken);
            *length += taken;
            cur_offset += taken;
            read_buff.skiptomark();
            continue;
        }
        if (type == SSH2_FXP_STATUS) {
            const uint32_t code = read_buff.getmark() >= 4 ? uint32_t(read_buff.getnet32()) : 4;
            read_buff.skiptomark();
            if (code != SSH2_FX_EOF)
                return SFTPStatusError(code == 0 ? 4 : code);
            got_eof = true;
            if (outstanding_reads.empty())
                return {};
            continue;
        }
        read_buff.skiptomark();
        return SFTP_BAD_REPLY_ERR;
    }
}

// ---- Uploads ----

DomainError SFTP::ftp_store_setup(const char* name, bool, bool, bool storeUnique, bool resumeUpload, int64_t size,
                                  int64_t* resumeOffset)
{
    auto fail = [this](DomainError error) {
        ftp_reset();
        return error;
    };
    for (;;) {
        switch (store_setup_step) {
        case 0:
            SFTP_CHECK(!storeUnique || !resumeUpload);
            unique_count = 0;
            *resumeOffset = 0;
            stored_permissions = 0;
            stored_date = 0;
            resume_upload = resumeUpload && !storeUnique;
            store_setup_step = 1;
            [[fallthrough]];
        case 1: {
            store_name = storeUnique ? UniqueName(name, unique_count) : std::string(name);
            target_path = join_path(cwd, store_name);
            const uint32_t flags = SSH2_FXF_WRITE | SSH2_FXF_CREAT | (resume_upload ? 0u : uint32_t(SSH2_FXF_TRUNC)) |
                                   (storeUnique ? uint32_t(SSH2_FXF_EXCL) : 0u);
            if (open_file_step == 0) {
                const bool fits = ahead.created && ahead.path == target_path && !storeUnique && !resume_upload;
                const AheadOpen settled = settle_ahead_open(fits);
                if (settled == AheadOpen::Waiting)
                    return kDomainErrorInProgress;
                if (settled == AheadOpen::Adopted)
                    adopted_store_open = true;
            }
            const DomainError result = sftp_open_file(target_path, flags);
            if (waiting(result))
                return result;
            forget_ahead();
            if (std::exchange(adopted_store_open, false) && result) {
                // The file was there (or could not be made) when opened ahead:
                // the upload's own OPEN tells what happens to it.
                break;
            }
            if (storeUnique && result == SFTP_FAILURE_ERR) {
                // The name is taken: try the next, up to a bound.
                if (++unique_count > kMaxUniqueNames) {
                    store_setup_step = 0;
                    return SFTP_FAILURE_ERR;
                }
                break;
            }
            if (result == SFTP_NO_SUCH_FILE_ERR || result == SFTP_PERMISSION_DENIED_ERR) {
                store_setup_step = 0;
                return result;
            }
            if (result == SFTP_FAILURE_ERR) {
                store_setup_step = 3;
                break;
            }
            if (result) {
                store_setup_step = 0;
                return fail(result);
            }
            cur_offset = 0;
            outstanding_acks.clear();
            out_buff.clear();
            send_buff.clear();
            if (!resume_upload) {
                store_setup_step = 0;
                return {};
            }
            store_setup_step = 2;
            [[fallthrough]];
        }
        case 2: {
            const DomainError result = sftp_getfstat(&scratch_attrs);
            if (waiting(result))
                return result;
            if (result && !Tolerated(result)) {
                store_setup_step = 0;
                return fail(result);
            }
            const bool known = !result && scratch_attrs.Has(SFTPFileAttributes::SIZE);
            const int64_t remote = known ? int64_t(scratch_attrs.size) : -1;
            if (known && remote == size) {
                // Nothing to add: the handle is closed and the caller told.
                store_setup_step = 5;
                break;
            }
            if (known && remote < size) {
                remote_size = cur_offset = *resumeOffset = remote;
                outstanding_acks.clear();
                out_buff.clear();
                send_buff.clear();
                store_setup_step = 0;
                return {};
            }
            // A larger or unknown remote file cannot be continued: the whole
            // file is sent over it, truncated first.
            store_setup_step = 4;
            [[fallthrough]];
        }
        case 4: {
            SFTPFileAttributes truncate;
            truncate.flags = SFTPFileAttributes::SIZE;
            truncate.size = 0;
            const DomainError result = sftp_setfstat(truncate);
            if (waiting(result))
                return result;
            store_setup_step = 0;
            if (result)
                return fail(result);
            cur_offset = *resumeOffset = 0;
            outstanding_acks.clear();
            out_buff.clear();
            send_buff.clear();
            return {};
        }
        case 5: {
            const DomainError result = sftp_close_item();
            if (waiting(result))
                return result;
            store_setup_step = 0;
            return result ? fail(result) : kUploadAlreadyComplete;
        }
        case 3: {
            const DomainError result = sftp_getstat(target_path, &scratch_attrs);
            if (waiting(result))
                return result;
            store_setup_step = 0;
            return !result && scratch_attrs.IsFolder() ? SFTP_FOLDER_EXISTS_ERR : SFTP_FAILURE_ERR;
        }
        default:
            SFTP_CHECK(!"a known ftp_store_setup step");
            store_setup_step = 0;
            return fail(SFTP_BAD_REPLY_ERR);
        }
    }
}

bool SFTP::ftp_can_send()
{
    if (const DomainError result = process_write_acknowledgements()) {
        if (!stream_error)
            stream_error = result;
        return true;
    }
    if (send_buff.count() < uint32_t(max_block))
        return true;
    if (const DomainError result = pump_writes()) {
        if (!stream_error)
            stream_error = result;
        return true;
    }
    return send_buff.count() < uint32_t(max_block);
}

int64_t SFTP::ftp_bytes_unsent()
{
    if (!currently_sending)
        return 0;
    const int64_t unpacked = send_buff.count();
    const int64_t unsent = out_buff.count();
    const int64_t framing = (int64_t(handle.size()) + 25) * max_outstanding;
    return framing >= unsent ? unpacked : unpacked + unsent - framing;
}

void SFTP::pack_write()
{
    const uint32_t n = std::min(send_buff.count(), uint32_t(max_block));
    begin_packet();
    out_buff.putnet32(n + uint32_t(handle.size()) + 21);
    out_buff.putbyte(SSH2_FXP_WRITE);
    const uint32_t id = new_request_id();
    out_buff.putnet32(id);
    out_buff.putstring(handle.data(), uint32_t(handle.size()));
    out_buff.putnet64(uint64_t(cur_offset));
    out_buff.putstring(send_buff.bytes(), n);
    send_buff.skipbytes(n);
    if (send_buff.count() == 0)
        send_buff.clear();
    outstanding_acks.insert(id);
    cur_offset += n;
}

DomainError SFTP::pump_writes()
{
    if (stream_error)
        return stream_error;
    if (!task.IsRunning())
        return SFTP_NOT_CONNECTED_ERR;
    auto canPack = [this] {
        return send_buff.count() > 0 && outstanding_acks.size() < size_t(max_outstanding);
    };
    // Packets are packed ahead while little waits, so each can-write event
    // finds a whole WRITE to hand over.
    while (out_buff.count() < kRepackThreshold && canPack())
        pack_write();
    return flush_output();
}

// FSTAT and CLOSE go out together: the server answers in order, so the
// FSTAT's attributes are the file's final ones, and only the CLOSE's status
// is left once they arrive.
DomainError SFTP::send_fstat_and_close()
{
    RequestBatch batch(*this);
    if (const DomainError sent = send_handle_request(SSH2_FXP_FSTAT))
        return sent;
    const uint32_t fstatID = last_request_id;
    if (const DomainError sent = send_handle_request(SSH2_FXP_CLOSE))
        return sent;
    close_request_id = last_request_id;
    last_request_id = fstatID;
    close_pipelined = true;
    return {};
}

// The OPEN of the file the engine said it uploads next, sent ahead once.
void SFTP::send_next_store_open()
{
    send_ahead_open(next_store_name.empty() ? std::string() : join_path(cwd, next_store_name), true);
    next_store_name.clear();
}

// Behind the FSTAT and CLOSE, in the same write: the SETSTAT of the new
// file's date, the STAT that reads it back and the next file's OPEN. The
// server takes them in order, so the date is set once the file is closed
// and a small file costs one round trip. The FSTAT's reply stays the next
// one expected.
void SFTP::send_date_behind_close(int64_t date)
{
    const uint32_t fstatID = last_request_id;
    send_modtime_and_stat(store_name.c_str(), date);
    if (setstat_step == 1) {
        date_pipelined = true;
        setstat_request_id = last_request_id;
        send_next_store_open();
    }
    last_request_id = fstatID;
}

// The CLOSE failed behind which the date went out: the file must not look
// like a complete copy of the source, so it gets back the times the FSTAT
// read after the last WRITE (the current time when it read none). The
// replies to the date's requests are dropped, and the next file's OPEN is
// taken back.
void SFTP::take_back_date_behind_close()
{
    date_pipelined = false;
    setstat_step = 0;
    dropped_ids.insert(setstat_request_id);
    if (std::exchange(stat_pipelined, false))
        dropped_ids.insert(stat_request_id);
    abandon_ahead();
    if (!task.IsRunning())
        return;
    SFTPFileAttributes times;
    times.flags = SFTPFileAttributes::ACMODTIME;
    if (written_times.Has(SFTPFileAttributes::ACMODTIME)) {
        times.atime = written_times.atime;
        times.mtime = written_times.mtime;
    } else {
        times.atime = times.mtime = uint32_t(time(nullptr));
    }
    const uint32_t awaited = last_request_id;
    try {
        if (!send_string_attrs_request(SSH2_FXP_SETSTAT, server_names.ToServer(target_path), times)) {
            times.Dump();
            dropped_ids.insert(last_request_id);
        }
    } catch (...) {
        LogCurrentException();
    }
    last_request_id = awaited;
}

DomainError SFTP::process_write_acknowledgements()
{
    for (;;) {
        // Behind the last acknowledgement come the FSTAT's and CLOSE's answers.
        if (close_pipelined && outstanding_acks.empty())
            return {};
        uint32_t id = 0;
        const DomainError result = get_status(&id);
        if (result == SFTP_WOULD_BLOCK_ERR)
            return {};
        if (result)
            return result;
        const auto found = outstanding_acks.find(id);
        if (!SFTP_CHECK(found != outstanding_acks.end()))
            return SFTP_BAD_REPLY_ERR;
        outstanding_acks.erase(found);
    }
}

DomainError SFTP::ftp_store(const char* data, int64_t count, int32_t permissions, bool last, char* name, int nameSize,
                            int32_t* outPermissions, int64_t modificationDate, int64_t* outDate)
{
    if (name && nameSize > 0)
        name[0] = '\0';
    if (outPermissions)
        *outPermissions = int32_t(stored_permissions);
    if (outDate)
        *outDate = stored_date ? int64_t(stored_date) : int64_t(time(nullptr)) + kSecondsFrom1904To1970;
    switch (store_step) {
    case 0: {
        currently_sending = true;
        if (stream_error)
            return stream_error;
        if (!task.IsRunning())
            return SFTP_NOT_CONNECTED_ERR;
        if (count > 0)
            send_buff.putbytes(data, uint32_t(count));
        {
            // The last WRITEs, the FSTAT and the CLOSE go out in one write.
            RequestBatch batch(*this);
            // Acknowledgements first: each one frees a slot for the next
            // WRITE, and once they are read from the buffer nothing else
            // would wake this step to pack the data they made room for.
            if (const DomainError result = process_write_acknowledgements()) {
                // The answers to a FSTAT and CLOSE already sent would
                // otherwise meet the next request.
                if (close_pipelined)
                    ftp_reset();
                return result;
            }
            if (const DomainError result = pump_writes())
                return result;
            // Once every byte is in a WRITE, the FSTAT and CLOSE follow them
            // at once: the server answers requests on one handle in order,
            // so the FSTAT sees every WRITE. With permissions to set first,
            // they wait.
            if (last && send_buff.count() == 0 && !close_pipelined &&
                uint32_t(permissions) < kCodedPermissionsValid) {
                if (const DomainError sent = send_fstat_and_close()) {
                    store_step = 0;
                    return sent;
                }
                if (modificationDate != 0)
                    send_date_behind_close(modificationDate);
            }
        }
        if (!last || out_buff.count() > 0 || send_buff.count() > 0 || !outstanding_acks.empty()) {
            CancelWake();
            return kDomainErrorInProgress;
        }
        currently_sending = false;
        store_step = 1;
        [[fallthrough]];
    }
    case 1:
        if (uint32_t(permissions) >= kCodedPermissionsValid) {
            SFTPFileAttributes attrs;
            attrs.flags = SFTPFileAttributes::PERMISSIONS;
            attrs.permissions = uint32_t(permissions) & 07777;
            const DomainError result = sftp_setfstat(attrs);
            if (waiting(result))
                return result;
            if (result) {
                store_step = 0;
                return result;
            }
        }
        store_step = 2;
        [[fallthrough]];
    case 2: {
        if (!close_pipelined) {
            if (const DomainError sent = send_fstat_and_close()) {
                store_step = 0;
                return sent;
            }
        }
        const DomainError result = get_attrs(&scratch_attrs);
        if (blocked(result))
            return kDomainErrorInProgress;
        close_pipelined = false;
        last_request_id = close_request_id;
        store_after_close = result && !Tolerated(result) ? result : DomainError();
        if (!result && scratch_attrs.Has(SFTPFileAttributes::PERMISSIONS)) {
            stored_permissions = scratch_attrs.permissions | kCodedPermissionsValid;
            if (outPermissions)
                *outPermissions = int32_t(stored_permissions);
        }
        // All data is written, so the date read here is the file's last;
        // closing does not change it.
        stored_date = !result && scratch_attrs.Has(SFTPFileAttributes::ACMODTIME)
                          ? uint64_t(scratch_attrs.mtime) + kSecondsFrom1904To1970
                          : 0;
        written_times = !result ? scratch_attrs : SFTPFileAttributes();
        close_step = 1;  // the CLOSE is on its way: only its status is left to read
        store_step = 3;
        [[fallthrough]];
    }
    case 3: {
        const DomainError result = sftp_close_item();
        if (waiting(result))
            return result;
        if (result || store_after_close) {
            store_step = 0;
            if (date_pipelined)
                take_back_date_behind_close();
            return store_after_close ? store_after_close : result;
        }
        store_step = 4;
        [[fallthrough]];
    }
    case 4:
        if (name && nameSize > 0)
            strlcpyUTF8(name, store_name.c_str(), size_t(nameSize));
        if (modificationDate != 0) {
            if (date_pipelined) {
                // Sent behind the CLOSE: the SETSTAT's status comes next.
                date_pipelined = false;
                last_request_id = setstat_request_id;
            } else if (setstat_step == 0 && !stat_pipelined) {
                // The next file's OPEN goes out behind them: the upload is
                // complete on the server once the CLOSE has succeeded.
                RequestBatch batch(*this);
                send_modtime_and_stat(store_name.c_str(), modificationDate);
                send_next_store_open();
            }
            const DomainError result = ftp_set_modtime(store_name.c_str(), modificationDate);
            if (result.IsInProgress())
                return result;
        }
        if (stat_pipelined) {
            // The STAT is on its way: only its attributes are left to read.
            stat_pipelined = false;
            last_request_id = stat_request_id;
            getstat_step = 1;
        }
        store_step = 5;
        [[fallthrough]];
    case 5: {
        if (name && nameSize > 0)
            strlcpyUTF8(name, store_name.c_str(), size_t(nameSize));
        if (modificationDate == 0 && stored_date != 0) {
            if (outDate)
                *outDate = int64_t(stored_date);
            store_step = 0;
            return {};
        }
        int64_t date = 0;
        const DomainError result = ftp_modtime(store_name.c_str(), &date);
        if (result.IsInProgress())
            return result;
        stored_date = result ? 0 : uint64_t(date);
        store_step = 6;
        [[fallthrough]];
    }
    case 6:
        if (name && nameSize > 0)
            strlcpyUTF8(name, store_name.c_str(), size_t(nameSize));
        if (outDate)
            *outDate = int64_t(stored_date);
        // A new file made ahead is known to be the server's before anything
        // else is asked, so that taking it back always goes first.
        if (ahead.created && task.IsRunning()) {
            set_aside_replies();
            if (held_replies.count(ahead.open_id) == 0) {
                CancelWake();
                return kDomainErrorInProgress;
            }
        }
        store_step = 0;
        return {};
    default:
        SFTP_CHECK(!"a known ftp_store step");
        store_step = 0;
        return SFTP_BAD_REPLY_ERR;
    }
}
