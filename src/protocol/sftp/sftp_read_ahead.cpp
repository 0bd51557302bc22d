// The SFTP engine's requests for the next download, sent while the current
// one runs: the next file's OPEN, and once its handle has come, its FSTAT
// and first READs. A folder of small files then costs one round trip a
// file instead of three. Their replies are held aside by id until the
// download of that file takes them back; any other operation takes back
// what was sent ahead first, closing a handle the server gave for it.
#include "protocol/sftp/sftp.h"

#include "core/exception_logging.h"
#include "prefs/preferences_table.h"


using namespace sftp;

namespace {

uint32_t Net32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The handle of a whole HANDLE reply (length field first); false for any
// other reply.
bool HandleOfReply(const uint8_t* packet, uint32_t size, std::string* handle)
{
    if (size < 13 || packet[4] != SSH2_FXP_HANDLE)
        return false;
    const uint32_t length = Net32(packet + 9);
    if (length > size - 13)
        return false;
    handle->assign(reinterpret_cast<const char*>(packet + 13), length);
    return true;
}

}  // namespace

void SFTP::set_aside_replies()
{
    if (held_ids.empty() && dropped_ids.empty())
        return;
    for (;;) {
        uint32_t length = 0;
        // A reply too short to carry an id, or too long to be a packet, is
        // left to read_packet, which refuses it.
        if (!read_buff.peeknet32(&length) || length < 5 || length > kMaxReplyLength ||
            read_buff.count() - 4 < length)
            return;
        const uint8_t* packet = read_buff.bytes();
        const uint32_t id = Net32(packet + 5);
        if (held_ids.erase(id)) {
            held_replies[id].assign(reinterpret_cast<const char*>(packet), size_t(length) + 4);
        } else if (dropped_ids.erase(id)) {
            if (id == removal_id)
                removal_id = 0;
            drop_reply(id, packet, length + 4);
        } else {
            return;
        }
        read_buff.skipbytes(int64_t(length) + 4);
        if (read_buff.count() == 0)
            read_buff.clear();
    }
}

// A dropped OPEN that gave a handle leaves that handle to be closed; the
// CLOSE's own reply is dropped too.
void SFTP::drop_reply(uint32_t id, const uint8_t* packet, uint32_t size)
{
    if (id != close_on_handle_id)
        return;
    close_on_handle_id = 0;
    const std::string created = std::move(remove_on_handle_path);
    remove_on_handle_path.clear();
    std::string opened;
    if (HandleOfReply(packet, size, &opened))
        take_back_file(opened, created);
}

// Closes a handle opened ahead and removes the file when the OPEN created
// it; their replies are dropped.
void SFTP::take_back_file(const std::string& opened, const std::string& createdPath)
{
    const uint32_t awaited = last_request_id;
    sending_ahead = true;
    try {
        RequestBatch batch(*this);
        if (!send_string_request(SSH2_FXP_CLOSE, opened))
            dropped_ids.insert(last_request_id);
        if (!createdPath.empty() &&
            !send_string_request(SSH2_FXP_REMOVE, server_names.ToServer(createdPath))) {
            dropped_ids.insert(last_request_id);
            removal_id = last_request_id;
        }
    } catch (...) {
        LogCurrentException();
    }
    sending_ahead = false;
    last_request_id = awaited;
}

void SFTP::send_ahead_open(const std::string& path, bool create)
{
    if (!ahead.path.empty() || path.empty() || path == target_path)
        return;
    const uint32_t awaited = last_request_id;
    sending_ahead = true;
    try {
        const uint32_t flags = create ? uint32_t(SSH2_FXF_WRITE | SSH2_FXF_CREAT | SSH2_FXF_EXCL) : uint32_t(SSH2_FXF_READ);
        if (!send_open_request(path, flags)) {
            ahead.path = path;
            ahead.created = create;
            ahead.open_id = last_request_id;
            held_ids.insert(ahead.open_id);
        }
    } catch (...) {
        // A name the connection's encoding cannot carry is opened, and
        // refused, by its own download.
        LogCurrentException();
    }
    sending_ahead = false;
    last_request_id = awaited;
}

// Behind the current file's CLOSE: the next file's FSTAT and as many READs
// as its own download would send first, once its handle is known.
void SFTP::send_ahead_reads()
{
    set_aside_replies();
    if (ahead.path.empty() || ahead.fstat_id != 0)
        return;
    const auto opened = held_replies.find(ahead.open_id);
    std::string aheadHandle;
    if (opened == held_replies.end() ||
        !HandleOfReply(reinterpret_cast<const uint8_t*>(opened->second.data()), uint32_t(opened->second.size()),
                       &aheadHandle))
        return;
    const uint32_t awaited = last_request_id;
    sending_ahead = true;
    if (!send_string_request(SSH2_FXP_FSTAT, aheadHandle)) {
        ahead.fstat_id = last_request_id;
        held_ids.insert(ahead.fstat_id);
        ahead.read_offset = 0;
        const size_t reads = MultipleOutstandingSFTPReads.Get() ? 2 : 1;
        for (size_t i = 0; i < reads; ++i) {
            if (send_read_request(aheadHandle, &ahead.read_offset, &ahead.reads))
                break;
            held_ids.insert(ahead.reads.back().id);
        }
    }
    sending_ahead = false;
    last_request_id = awaited;
}

SFTP::AheadOpen SFTP::settle_ahead_open(bool fits)
{
    if (ahead.path.empty())
        return AheadOpen::None;
    set_aside_replies();
    if (!fits) {
        abandon_ahead();
        return AheadOpen::None;
    }
    if (held_replies.count(ahead.open_id) == 0) {
        // The OPEN sent ahead is this one: its reply wakes the engine.
        CancelWake();
        return AheadOpen::Waiting;
    }
    adopt_ahead();
    return AheadOpen::Adopted;
}

void SFTP::adopt_ahead()
{
    // The held replies go back in front of what is buffered, in the order
    // of their requests; later ones are read where they arrive.
    std::string buffered(reinterpret_cast<const char*>(read_buff.bytes()), read_buff.count());
    read_buff.clear();
    for (const auto& [id, packet] : held_replies)
        read_buff.putbytes(packet.data(), uint32_t(packet.size()));
    read_buff.putbytes(buffered.data(), uint32_t(buffered.size()));
    held_replies.clear();
    held_ids.clear();
    open_file_step = 1;
    last_request_id = ahead.open_id;
}

// The requests sent ahead are not wanted: a handle that came is closed now,
// one still to come when it comes, and every reply to them is dropped.
void SFTP::abandon_ahead()
{
    if (ahead.path.empty())
        return;
    set_aside_replies();
    const AheadRequests taken = std::move(ahead);
    forget_ahead();
    std::string opened;
    const auto reply = held_replies.find(taken.open_id);
    const bool handleCame =
        reply != held_replies.end() &&
        HandleOfReply(reinterpret_cast<const uint8_t*>(reply->second.data()), uint32_t(reply->second.size()), &opened);
    if (reply == held_replies.end()) {
        close_on_handle_id = taken.open_id;
        remove_on_handle_path = taken.created ? taken.path : std::string();
    }
    for (uint32_t id : held_ids)
        dropped_ids.insert(id);
    held_ids.clear();
    held_replies.clear();
    if (handleCame)
        take_back_file(opened, taken.created ? taken.path : std::string());
}

void SFTP::forget_ahead()
{
    ahead = AheadRequests();
}

bool SFTP::taking_back_new_file()
{
    if (!task.IsRunning())
        return false;
    if (ahead.created)
        abandon_ahead();
    set_aside_replies();
    return removal_id != 0 || !remove_on_handle_path.empty();
}
