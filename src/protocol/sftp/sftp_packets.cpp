// The SFTP engine's wire layer: composing and queueing requests, framing and
// decoding replies.
#include "protocol/sftp/sftp.h"

#include "core/localized_string.h"
#include "core/text_conversion.h"
#include "core/transcript.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "protocol/sftp/assertion_report.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace sftp;

namespace {

uint32_t Net32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The string at offset `at` of a composed request, for the transcript.
std::string RequestString(const ServerNames& names, const uint8_t* packet, uint32_t size, uint32_t at)
{
    if (size < at + 4)
        return {};
    const uint32_t length = Net32(packet + at);
    if (size - at - 4 < length)
        return {};
    return names.TextFromServer(std::string_view(reinterpret_cast<const char*>(packet + at + 4), length));
}

void TranscriptRequest(const ServerNames& names, const uint8_t* packet, uint32_t size)
{
    if (size < 9)
        return;
    const uint8_t type = packet[4];
    const uint32_t id = Net32(packet + 5);
    switch (type) {
    case SSH2_FXP_OPEN: {
        const std::string path = RequestString(names, packet, size, 9);
        const uint32_t flagsAt = 13 + uint32_t(path.size());
        const uint32_t flags = size >= flagsAt + 4 ? Net32(packet + 9 + 4 + Net32(packet + 9)) : 0;
        tprintf("%s %d, %s [%s%s%s%s%s%s ]\n", RequestTypeName(type), int(id), path.c_str(),
                OpenFlagName(flags & SSH2_FXF_READ), OpenFlagName(flags & SSH2_FXF_WRITE),
                OpenFlagName(flags & SSH2_FXF_APPEND), OpenFlagName(flags & SSH2_FXF_CREAT),
                OpenFlagName(flags & SSH2_FXF_TRUNC), OpenFlagName(flags & SSH2_FXF_EXCL));
        break;
    }
    case SSH2_FXP_READ:
    case SSH2_FXP_WRITE:
        break;
    case SSH2_FXP_STAT_VERSION_0:
    case SSH2_FXP_SETSTAT:
    case SSH2_FXP_OPENDIR:
    case SSH2_FXP_REMOVE:
    case SSH2_FXP_MKDIR:
    case SSH2_FXP_RMDIR:
    case SSH2_FXP_REALPATH:
    case SSH2_FXP_STAT:
        tprintf("%s %d, %s\n", RequestTypeName(type), int(id), RequestString(names, packet, size, 9).c_str());
        break;
    case SSH2_FXP_RENAME: {
        const std::string from = RequestString(names, packet, size, 9);
        const uint32_t second = 9 + 4 + Net32(packet + 9);
        tprintf("%s %d, %s, %s\n", RequestTypeName(type), int(id), from.c_str(),
                RequestString(names, packet, size, second).c_str());
        break;
    }
    default:
        tprintf("%s %d\n", RequestTypeName(type), int(id));
        break;
    }
}

}  // namespace

uint32_t SFTP::new_request_id()
{
    last_request_id = next_request_id++;
    return last_request_id;
}

void SFTP::begin_packet()
{
    // A request of another operation than the download the requests sent
    // ahead were for: they are taken back first.
    if (!ahead.path.empty() && retrieve_step == 0 && !sending_ahead)
        abandon_ahead();
    packet_start = out_buff.count();
}

DomainError SFTP::send_packet()
{
    if (stream_error)
        return stream_error;
    if (!task.IsRunning())
        return SFTP_NOT_CONNECTED_ERR;
    TranscriptRequest(server_names, out_buff.bytes() + packet_start, out_buff.count() - packet_start);
    reply_awaited_since = platform::TickCount();
    return flush_output();
}

// One write per can-write event: the rest waits in out_buff for the next
// event, so the engine never blocks on a child that is busy writing to us.
DomainError SFTP::flush_output()
{
    if (batch_depth > 0 || out_buff.count() == 0 || !task.CanWrite())
        return {};
    int32_t length = int32_t(out_buff.count());
    const DomainError result = task.Write(out_buff.bytes(), &length);
    if (result == DomainError::FromErrno(EAGAIN))
        return {};
    if (result == DomainError::FromErrno(EPIPE) || result == DomainError::FromErrno(ECONNRESET)) {
        task.Terminate();
        return SFTP_CONNECTION_LOST_ERR;
    }
    if (result)
        return result;
    out_buff.skipbytes(length);
    if (out_buff.count() == 0)
        out_buff.clear();
    return {};
}

void SFTP::end_batch()
{
    if (const DomainError result = flush_output(); result && !stream_error)
        stream_error = result;
}

DomainError SFTP::read_packet()
{
    set_aside_replies();
    uint32_t length = 0;
    if (read_buff.peeknet32(&length)) {
        // Not a packet: a greeting printed on ssh's standard output, or a
        // server gone astray. Nothing after it can be framed again.
        if (length == 0 || length > kMaxReplyLength) {
            tprintf("SFTP: a reply of %u bytes is not an SFTP packet\n", length);
            task.Terminate();
            read_buff.clear();
            return SFTP_BAD_REPLY_ERR;
        }
        if (read_buff.count() - 4 >= length) {
            read_buff.setmark(int64_t(length) + 4);
            return {};
        }
    }
    if (stream_error)
        return stream_error;
    if (!task.IsRunning())
        return SFTP_NOT_CONNECTED_ERR;
    // The child's output has ended: nothing more will complete the packet.
    if (output_ended)
        return SFTP_CONNECTION_LOST_ERR;
    // A transfer's replies are its data: the transfer engine's stall watch
    // judges those.
    if (replies_timed && retrieve_step == 0 && store_step == 0 && reply_overdue()) {
        const std::string text =
            (boost::format(LocalizedString("The server did not answer within %1% seconds",
                                           "SFTP: no reply came in the stall limit; %1% its seconds")) %
             StallTimeout.Get())
                .str();
        tprintf("%s\n", text.c_str());
        // Late answers could no longer be told from those of the next
        // requests: the connection ends here.
        ftp_reset();
        set_server_message(text);
        return DomainError::FromErrno(ETIMEDOUT);
    }
    return SFTP_WOULD_BLOCK_ERR;
}

bool SFTP::reply_overdue()
{
    const uint32_t limit = StallTimeout.Get() * platform::kTicksPerSecond;
    if (limit == 0)
        return false;
    const uint32_t deadline = reply_awaited_since + limit;
    if (int32_t(platform::TickCount() - deadline) < 0) {
        WakeAt(deadline + 1);
        return false;
    }
    return true;
}

DomainError SFTP::next_reply()
{
    if (const DomainError result = read_packet())
        return result;
    reply.clear();
    reply.putbytes(read_buff.bytes(), read_buff.getmark());
    read_buff.skiptomark();
    if (read_buff.count() == 0)
        read_buff.clear();
    return {};
}

DomainError SFTP::send_string_request(uint8_t type, const std::string& text)
{
    begin_packet();
    out_buff.putnet32(uint32_t(text.size()) + 9);
    out_buff.putbyte(type);
    out_buff.putnet32(new_request_id());
    out_buff.putstring(text.data(), uint32_t(text.size()));
    return send_packet();
}

DomainError SFTP::send_string_attrs_request(uint8_t type, const std::string& text, const SFTPFileAttributes& attrs)
{
    begin_packet();
    out_buff.putnet32(1 + 4 + 4 + uint32_t(text.size()) + attrs.EncodedLength());
    out_buff.putbyte(type);
    out_buff.putnet32(new_request_id());
    out_buff.putstring(text.data(), uint32_t(text.size()));
    attrs.Encode(out_buff);
    return send_packet();
}

DomainError SFTP::send_handle_request(uint8_t type)
{
    return send_string_request(type, handle);
}

DomainError SFTP::get_status(uint32_t* outID)
{
    if (const DomainError result = next_reply())
        return result;
    return parse_status(outID);
}

// Decodes the STATUS reply in `reply`, from its length field on.
DomainError SFTP::parse_status(uint32_t* outID)
{
    if (!reply_has(4) || uint32_t(reply.getnet32()) < 9 || !reply_has(9))
        return SFTP_BAD_REPLY_ERR;
    if (reply.getbyte() != SSH2_FXP_STATUS)
        return SFTP_BAD_REPLY_ERR;
    const uint32_t id = uint32_t(reply.getnet32());
    if (outID)
        *outID = id;
    else if (id != last_request_id)
        return SFTP_BAD_REPLY_ERR;
    const uint32_t code = uint32_t(reply.getnet32());
    if (server_version >= 3 && reply_has(4)) {
        uint32_t length = 0;
        reply.peeknet32(&length);
        if (length <= reply.count() - 4) {
            const std::string message = server_names.TextFromServer(reply.getstdstring());
            set_server_message(message == "Success" || message == "Failure" ? std::string() : message);
            if (reply_has(4))
                reply.skipstring();
        }
    }
    SFTP_CHECK(reply.count() == 0);
    if (code == SSH2_FX_OK && currently_sending)
        return {};
    tprintf("%s %d\n", StatusName(code), int(id));
    return SFTPStatusError(code);
}

// Reads the next reply and checks its length, type and id. A STATUS in its
// place gives that status (no error only for OK); *expected tells which.
DomainError SFTP::expect_reply(uint8_t type, bool* expected)
{
    *expected = false;
    if (const DomainError result = next_reply())
        return result;
    if (!reply_has(5) || uint32_t(reply.getnet32()) <= 8)
        return SFTP_BAD_REPLY_ERR;
    const uint8_t received = reply.getbyte();
    if (received == SSH2_FXP_STATUS) {
        reply.rewind(5);
        return parse_status(nullptr);
    }
    if (received != type || !reply_has(4) || uint32_t(reply.getnet32()) != last_request_id)
        return SFTP_BAD_REPLY_ERR;
    *expected = true;
    return {};
}

// A string field of the reply, refused when its length passes the packet.
bool SFTP::take_string(std::string* text)
{
    uint32_t length = 0;
    if (!reply.peeknet32(&length) || length > reply.count() - 4)
        return false;
    *text = reply.getstdstring();
    return true;
}

DomainError SFTP::get_handle(std::string* outHandle)
{
    bool expected = false;
    const DomainError result = expect_reply(SSH2_FXP_HANDLE, &expected);
    if (!expected)
        return result ? result : SFTP_BAD_REPLY_ERR;
    if (!take_string(outHandle))
        return SFTP_BAD_REPLY_ERR;
    SFTP_CHECK(reply.count() == 0);
    return {};
}

DomainError SFTP::get_attrs(SFTPFileAttributes* attrs)
{
    bool expected = false;
    const DomainError result = expect_reply(SSH2_FXP_ATTRS, &expected);
    if (!expected)
        return result ? result : SFTP_BAD_REPLY_ERR;
    *attrs = {};
    attrs->Decode(reply);
    SFTP_CHECK(reply.count() == 0);
    return {};
}

void SFTP::set_server_message(const std::string& text)
{
    mServerMessage[0] = '\0';
    append_server_message(text);
}

// Appends, cut to the field's size at a whole UTF-8 character.
void SFTP::append_server_message(const std::string& text)
{
    const size_t used = strlen(mServerMessage);
    size_t take = std::min(kServerMessageSize - 1 - used, text.size());
    while (take > 0 && take < text.size() && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80)
        --take;
    memcpy(mServerMessage + used, text.data(), take);
    mServerMessage[used + take] = '\0';
}
