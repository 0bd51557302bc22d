// The SFTP engine's request routines and its folder and item operations.
#include "protocol/sftp/sftp.h"

#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/text_encoding_settings.h"
#include "core/transcript.h"
#include "core/interned_string_table.h"
#include "model/listing_entry_conversions.h"
#include "protocol/ascii_server_text.h"
#include "protocol/recent_interned_names.h"
#include "protocol/sftp/assertion_report.h"
#include "system/text_utilities.h"

#include <cstdlib>
#include <cstring>

using namespace sftp;

namespace {

// Each entry of a NAME reply takes at least its two string lengths and
// its attribute flags.
constexpr uint32_t kMinimumNameEntry = 12;

// A position past the end counts as a match, so a line shorter than the pattern isn't rejected for
// its length.
bool OneOf(const std::string& text, size_t at, const char* set)
{
    // strchr also finds the terminating NUL of the set, so a NUL byte in the text is excluded
    // first; otherwise it would match every set.
    return at >= text.size() || (text[at] != '\0' && strchr(set, text[at]) != nullptr);
}

// Tests only the first four characters: the type letter and the owner's rwx bits. "drwxr-xr-x 2
// ..." passes, while "total 12" fails at its first letter. By the rule in OneOf an empty line
// passes too.
bool LooksLikeLsLine(const std::string& line)
{
    return OneOf(line, 0, "-dlbcsmFDpSBCPAa") && OneOf(line, 1, "-rx") && OneOf(line, 2, "-w") &&
           OneOf(line, 3, "-xSs");
}

// The third and fourth fields of an ls line: the owner and the group.
void OwnerAndGroup(const std::string& line, std::string* owner, std::string* group)
{
    // For "-rw-r--r-- 1 root wheel 120 ..." the fields collected are "-rw-r--r--", "1", "root" and
    // "wheel", so the owner is fields[2] and the group fields[3]. Reading stops there, and the
    // rest of the line, including a name with blanks, is never split.
    std::vector<std::string> fields;
    size_t at = 0;
    while (fields.size() < 4) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            break;
        // find_first_of gives npos when the last field runs to the end of the line; the minimum
        // turns that into the line's length.
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    // A field of more than 254 bytes is not used. The output string is then left as the caller
    // passed it, which is empty in MakeEntry.
    auto usable = [](const std::string& field) { return field.size() >= 1 && field.size() <= 254; };
    if (fields.size() > 2 && usable(fields[2]))
        *owner = fields[2];
    if (fields.size() > 3 && usable(fields[3]))
        *group = fields[3];
}

// Tries the evidence in order and returns at the first that decides: the type bits, two forms of
// long name that mark a folder, then the letter of an ls line. The order matters, because the
// later tests are guesses from text and must not overrule the mode.
int16_t EntryKind(const std::string& name, const std::string& shownLongName, const std::string& longName,
                  const SFTPFileAttributes& attrs)
{
    // The type bits of the permissions, when present, say what the item is.
    if (attrs.Has(SFTPFileAttributes::PERMISSIONS)) {
        // The top four bits of the 16-bit mode hold the type: 040755 is 0x41ED, which masks to
        // 0x4000, a folder; 0120777 masks to 0xA000, a symbolic link. Zero means that the server
        // sent permissions without a type, so the tests below decide. Devices, sockets and the
        // like are shown as documents.
        switch (attrs.permissions & 0xF000) {
        case 0x4000: return FOLDER_FF_CODE;
        case 0xA000: return ALIAS_FF_CODE;
        case 0x8000: return DOC_FF_CODE;
        case 0: break;
        default: return DOC_FF_CODE;
        }
    }
    // A long name that starts with white space and ends in a slash is taken as a folder. The cast
    // keeps isspace defined for bytes above 127.
    if (!longName.empty() && isspace(static_cast<unsigned char>(longName[0])) && longName.back() == '/')
        return FOLDER_FF_CODE;
    // Here the long name merely repeats the name, so it holds no ls line to read; a size of 0 is
    // then taken as the sign of a folder. The converted long name is compared, since the name is
    // converted as well.
    if (shownLongName == name && attrs.Has(SFTPFileAttributes::SIZE) && attrs.size == 0)
        return FOLDER_FF_CODE;
    // An empty long name reaches this branch, where longName[0] reads as NUL, and ends up as a
    // document.
    if (LooksLikeLsLine(longName)) {
        if (longName[0] == 'd' || longName[0] == 'D')
            return FOLDER_FF_CODE;
        if (longName[0] == 'l')
            return ALIAS_FF_CODE;
        return DOC_FF_CODE;
    }
    return UNKNOWN_FF_CODE;
}

// The owner and group names of a batch repeat entry after entry: an ASCII
// one found among the recent names is not looked up in the table again.
uint32_t InternOwnerOrGroup(const std::string& word, uint32_t encoding, RecentInternedNames& recent)
{
    // The same bytes can stand for different text under another encoding, so a word that needs
    // conversion bypasses the recent names and is interned in its converted form.
    if (!IsUnconvertedASCII(word, encoding))
        return OwnerAndGroupNameTable().Intern(
            Utilities::FromEncodingOrMacRoman(word, Utilities::TextEncoding(encoding)));
    // Find answers 0 for a word it does not hold, so 0 can't serve as a remembered index.
    if (const uint32_t index = recent.Find(word))
        return index;
    const uint32_t index = OwnerAndGroupNameTable().Intern(word);
    recent.Remember(word, index);
    return index;
}

// Builds one listing entry from both forms of the long name: the converted one for comparison with
// the name, the raw one for the ls fields. Attributes the server did not send become 0 for the
// date and permissions and -1 for the size.
CodedFFname MakeEntry(const std::string& name, const std::string& shownLongName, const std::string& longName,
                      const SFTPFileAttributes& attrs, uint32_t encoding, RecentInternedNames& recent)
{
    CodedFFname entry;
    entry.code = EntryKind(name, shownLongName, longName, attrs);
    // The server counts seconds from 1970 and the entry from 1904. Widening to 64 bits comes
    // before the addition, so the sum can't overflow 32 bits.
    entry.ldate = attrs.Has(SFTPFileAttributes::ACMODTIME) ? int64_t(attrs.mtime) + kSecondsFrom1904To1970 : 0;
    // Only a document carries a size; a folder, alias or unknown item gets -1 even when the server
    // sent one.
    entry.size = entry.code == DOC_FF_CODE && attrs.Has(SFTPFileAttributes::SIZE) ? int64_t(attrs.size) : -1;
    // The valid mark tells a mode of 0 that the server really sent from permissions that are
    // absent, which stay plain 0.
    entry.permissions = attrs.Has(SFTPFileAttributes::PERMISSIONS) ? (attrs.permissions | kCodedPermissionsValid) : 0;
    std::string owner, group;
    // The raw long name goes in, because InternOwnerOrGroup does the conversion from the server's
    // encoding itself.
    OwnerAndGroup(longName, &owner, &group);
    if (!owner.empty())
        entry.ownerindex = InternOwnerOrGroup(owner, encoding, recent);
    if (!group.empty())
        entry.groupindex = InternOwnerOrGroup(group, encoding, recent);
    entry.authentication = 3;
    entry.encrypt = 1;
    // read_name_entries has already left out names of kCodedNameSize bytes or more, so this copy
    // doesn't shorten a name it passes on.
    strlcpyUTF8(entry.name, name.c_str(), sizeof entry.name);
    return entry;
}

// Ends a routine: "in progress" while no whole reply is buffered.
DomainError Pending(DomainError result, uint32_t& step)
{
    // The step stays as it is, so the next call skips sending and goes on waiting for the same
    // reply. Resetting it here would send the request a second time.
    if (result == SFTP_WOULD_BLOCK_ERR)
        return kDomainErrorInProgress;
    // Success and failure both return to step 0, ready for a new request.
    step = 0;
    return result;
}

}  // namespace

// An absolute name replaces the folder. Otherwise exactly one slash joins the two: "/" and "a"
// give "/a", "/home" and "a" give "/home/a". With an empty folder the name stays relative.
std::string SFTP::join_path(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// ---- Request routines ----

DomainError SFTP::sftp_realpath(const std::string& path, std::string* resolved)
{
    // The caller repeats the call until the result is no longer "in progress". Step 0 sends the
    // request and step 1 waits, so the path is read only on the call that sends.
    try {
        if (realpath_step == 0) {
            // "." and ".." are protocol names rather than names from a listing and go out without
            // conversion.
            if (const DomainError sent =
                    send_string_request(SSH2_FXP_REALPATH,
                                        path == "." || path == ".." ? path : server_names.ToServer(path)))
                return sent;
            realpath_step = 1;
        }
        if (realpath_step != 1) {
            SFTP_CHECK(realpath_step == 1);
            realpath_step = 0;
            return SFTP_BAD_REPLY_ERR;
        }
        if (const DomainError result = next_reply())
            return Pending(result, realpath_step);
        // The whole reply is buffered now. Resetting before it is parsed lets each return below
        // leave the routine ready for a new request.
        realpath_step = 0;
        // Five bytes are the packet's 4-byte length and its type byte.
        if (!reply_has(5))
            return SFTP_BAD_REPLY_ERR;
        reply.getnet32();
        const uint8_t type = reply.getbyte();
        if (type == SSH2_FXP_STATUS) {
            // Goes back over the length and type, so that parse_status reads the packet from its
            // start.
            reply.rewind(5);
            return parse_status(nullptr);
        }
        std::string name, longName;
        // The tests consume the reply as they run, so their order is the packet's layout: request
        // id, count, name, long name. The 8 bytes checked first cover the id and the count. A
        // resolved path must come as exactly one name.
        if (type != SSH2_FXP_NAME || !reply_has(8) || uint32_t(reply.getnet32()) != last_request_id ||
            reply.getnet32() != 1 || !take_string(&name) || !take_string(&longName))
            return SFTP_BAD_REPLY_ERR;
        *resolved = server_names.PathFromServer(name);
        // The attributes have no use here but are decoded to consume them, so that the check below
        // can tell whether the reply held anything more.
        SFTPFileAttributes ignored;
        ignored.Decode(reply);
        SFTP_CHECK(reply.count() == 0);
        tprintf("%s\n", resolved->c_str());
        return {};
    } catch (...) {
        realpath_step = 0;
        return DomainErrorFromCurrentException();
    }
}

// Sends once and then waits in get_attrs, which fills the caller's attributes. Only one such
// request can be under way, since getstat_step is shared by all callers.
DomainError SFTP::sftp_getstat(const std::string& path, SFTPFileAttributes* attrs)
{
    try {
        if (getstat_step == 0) {
            // Version 0 of the protocol has its own packet type for this request.
            const uint8_t type = server_version == 0 ? SSH2_FXP_STAT_VERSION_0 : SSH2_FXP_STAT;
            if (const DomainError sent = send_string_request(type, server_names.ToServer(path)))
                return sent;
            getstat_step = 1;
        }
        return Pending(get_attrs(attrs), getstat_step);
    } catch (...) {
        getstat_step = 0;
        return DomainErrorFromCurrentException();
    }
}

// The path and attributes count only on the call that sends. When send_modtime_and_stat has
// already set setstat_step to 1, the first call here goes straight to reading the status.
DomainError SFTP::sftp_setstat(const std::string& path, const SFTPFileAttributes& attrs)
{
    try {
        if (setstat_step == 0) {
            if (const DomainError sent =
                    send_string_attrs_request(SSH2_FXP_SETSTAT, server_names.ToServer(path), attrs))
                return sent;
            attrs.Dump();
            setstat_step = 1;
        }
        return Pending(get_status(), setstat_step);
    } catch (...) {
        setstat_step = 0;
        return DomainErrorFromCurrentException();
    }
}

// The handle goes into the same member that sftp_open_file fills, so one object works with one
// open folder or file at a time.
DomainError SFTP::sftp_open_dir(const std::string& path)
{
    try {
        if (open_dir_step == 0) {
            if (const DomainError sent = send_string_request(SSH2_FXP_OPENDIR, server_names.ToServer(path)))
                return sent;
            open_dir_step = 1;
        }
        return Pending(get_handle(&handle), open_dir_step);
    } catch (...) {
        open_dir_step = 0;
        return DomainErrorFromCurrentException();
    }
}

// Works like sftp_open_dir, with the SSH2_FXF_ flags saying how the file is to be opened.
DomainError SFTP::sftp_open_file(const std::string& path, uint32_t flags)
{
    try {
        if (open_file_step == 0) {
            if (const DomainError sent = send_open_request(path, flags))
                return sent;
            open_file_step = 1;
        }
        return Pending(get_handle(&handle), open_file_step);
    } catch (...) {
        open_file_step = 0;
        return DomainErrorFromCurrentException();
    }
}

DomainError SFTP::send_open_request(const std::string& path, uint32_t flags)
{
    const std::string wire = server_names.ToServer(path);
    begin_packet();
    // The length leaves out its own 4 bytes: type 1, id 4, string length 4 and the path's bytes,
    // flags 4, attributes 4. A 10-byte path gives 27. It must match what is put below exactly, or
    // the server misreads where the next packet starts.
    out_buff.putnet32(1 + 4 + 4 + uint32_t(wire.size()) + 4 + 4);
    out_buff.putbyte(SSH2_FXP_OPEN);
    out_buff.putnet32(new_request_id());
    out_buff.putstring(wire.data(), uint32_t(wire.size()));
    out_buff.putnet32(flags);
    // Empty attributes are just their 4-byte flags word, which is the last 4 in the length above.
    SFTPFileAttributes{}.Encode(out_buff);
    return send_packet();
}

DomainError SFTP::sftp_close_item()
{
    if (close_step == 0) {
        if (const DomainError sent = send_handle_request(SSH2_FXP_CLOSE))
            return sent;
        close_step = 1;
    }
    return Pending(get_status(), close_step);
}

DomainError SFTP::sftp_getfstat(SFTPFileAttributes* attrs)
{
    if (getfstat_step == 0) {
        if (const DomainError sent = send_handle_request(SSH2_FXP_FSTAT))
            return sent;
        getfstat_step = 1;
    }
    return Pending(get_attrs(attrs), getfstat_step);
}

DomainError SFTP::sftp_setfstat(const SFTPFileAttributes& attrs)
{
    if (setfstat_step == 0) {
        // A handle travels as a string like a path, but its bytes belong to the server, so they go
        // back without the name conversion.
        if (const DomainError sent = send_string_attrs_request(SSH2_FXP_FSETSTAT, handle, attrs))
            return sent;
        attrs.Dump();
        setfstat_step = 1;
    }
    return Pending(get_status(), setfstat_step);
}

// ---- The connection ----

DomainError SFTP::ftp_tickle()
{
    // Resolving "." is a harmless round trip that keeps the connection in use. The answer goes
    // into a scratch string and leaves cwd alone.
    return sftp_realpath(".", &scratch_path);
}

// Shares realpath_step and the scratch string with ftp_tickle, so either one can pick up an
// exchange the other began.
DomainError SFTP::ftp_noop()
{
    return sftp_realpath(".", &scratch_path);
}

// Resolves the path, then asks for its attributes, since a resolved path need not be a folder.
// Each step keeps its place in cwd_step and falls through to the next as soon as its reply is
// there.
DomainError SFTP::ftp_cwd(const char* path)
{
    switch (cwd_step) {
    case 0:
        // Kept in a member because later calls resume at step 1 or 2 and don't look at the
        // argument again.
        target_path = join_path(cwd, path);
        cwd_step = 1;
        [[fallthrough]];
    case 1: {
        const DomainError result = sftp_realpath(target_path, &resolved_path);
        if (waiting(result))
            return result;
        if (result) {
            cwd_step = 0;
            return result;
        }
        cwd_step = 2;
        [[fallthrough]];
    }
    case 2: {
        const DomainError result = sftp_getstat(resolved_path, &scratch_attrs);
        if (waiting(result))
            return result;
        cwd_step = 0;
        if (result)
            return result;
        if (!scratch_attrs.IsFolder())
            return SFTP_NOT_A_FOLDER_ERR;
        // The folder changes only here, after both replies were good; a failure at any point
        // leaves the old one in force.
        cwd = resolved_path;
        return {};
    }
    default:
        // The negated string literal is always false, so reaching this line fails the check and
        // shows the text.
        SFTP_CHECK(!"a known ftp_cwd step");
        cwd_step = 0;
        return SFTP_BAD_REPLY_ERR;
    }
}

// Answers from the stored folder without asking the server. The folder is copied out even when an
// error is returned, and a stream error takes precedence over a task that has ended.
DomainError SFTP::ftp_pwd(char* folder, size_t size)
{
    if (size > 0)
        strlcpyUTF8(folder, cwd.c_str(), size);
    if (stream_error)
        return stream_error;
    if (!task.IsRunning())
        return SFTP_NOT_CONNECTED_ERR;
    return {};
}

// ---- Listings ----

DomainError SFTP::ftp_list(CodedFFnameList* list)
{
    // Entries gather in a member over many calls. The caller's list receives them only after the
    // whole listing, including the close, has succeeded, so a failed listing adds nothing.
    const DomainError result = sftp_list(&list_entries, nullptr);
    if (result.IsInProgress())
        return result;
    if (!result && list) {
        for (const CodedFFname& entry : list_entries)
            list->Append(entry);
    }
    // Cleared after success and failure alike, so that the next listing starts empty.
    list_entries.clear();
    return result;
}

// The listing is of cwd; the argument is not used. Text arrives batch by batch: a result of "in
// progress" may come with a block from malloc, which the caller owns and must take before calling
// again, because each call first sets the pointer to null.
DomainError SFTP::ftp_verbose_list(const char*, char** text)
{
    return sftp_list(nullptr, text);
}

// The steps run 0 open, 1 first READDIR, 2 read an answer (repeated), 4 collect the answers still
// due, 3 close. Step 4 therefore comes before 3. Either output may be null.
DomainError SFTP::sftp_list(std::vector<CodedFFname>* list, char** text)
{
    if (text)
        *text = nullptr;
    try {
        // A break leaves only the switch, so the loop goes on at the step just set; the routine
        // returns only to wait, to hand over text or to finish.
        for (;;) {
            switch (list_step) {
            case 0: {
                const DomainError result = sftp_open_dir(cwd);
                if (waiting(result))
                    return result;
                if (result)
                    return result;
                server_names.ListingBegins();
                list_step = 1;
                [[fallthrough]];
            }
            case 1:
                readdir_ids.clear();
                name_batches = 0;
                if (const DomainError sent = send_readdir()) {
                    list_step = 0;
                    return sent;
                }
                list_step = 2;
                [[fallthrough]];
            case 2: {
                uint8_t type = 0;
                if (const DomainError answer = next_readdir_answer(&type))
                    return answer;
                if (type == SSH2_FXP_STATUS) {
                    // EOF (1) is the normal end. Any other status is a failure, and a missing code
                    // or an "OK", which is no answer to READDIR, counts as code 4, giving error
                    // 24104.
                    const uint32_t code = reply_has(4) ? uint32_t(reply.getnet32()) : 4;
                    list_result = code == SSH2_FX_EOF ? DomainError() : SFTPStatusError(code == 0 ? 4 : code);
                    // Requests sent ahead may still be unanswered, so the end and a failure both
                    // go through step 4.
                    list_step = 4;
                    break;
                }
                if (type != SSH2_FXP_NAME || !reply_has(4))
                    return end_listing(SFTP_BAD_REPLY_ERR);
                // More READDIRs go out before this batch is read, so that
                // the server prepares the next batches meanwhile: one after
                // the first batch, two once the folder has proved longer.
                // None after an empty batch (the end) or a count the packet
                // cannot hold.
                uint32_t count = 0;
                // Peeking leaves the count in the reply for read_name_entries to read.
                reply.peeknet32(&count);
                // The 4 bytes taken off are the count itself. With 12 bytes as the least per
                // entry, 100 entries need 1200 bytes after it. read_name_entries applies the same
                // limit.
                const bool ahead = count > 0 && count <= (reply.count() - 4) / kMinimumNameEntry;
                if (ahead) {
                    ++name_batches;
                    const size_t depth = name_batches >= 2 ? 2 : 1;
                    // The answered READDIR is already off the list. After the first batch the list
                    // is empty and one is sent; after the second it is empty again and two are
                    // sent; from then on one is left and one is added.
                    while (readdir_ids.size() < depth) {
                        if (const DomainError sent = send_readdir())
                            return end_listing(sent);
                    }
                }
                std::string batch;
                if (const DomainError entries = read_name_entries(list, text ? &batch : nullptr))
                    return end_listing(entries);
                // read_name_entries reports through list_step: 3 for an empty batch, 1 for more to
                // come.
                if (list_step == 3) {
                    // An empty batch ends the folder; answers still due are read first.
                    list_result = DomainError();
                    list_step = 4;
                } else {
                    // Step 1 would clear the ids of the READDIRs already under way. A batch that
                    // was read passed the count test, so at least one is due and step 2 has an
                    // answer to wait for.
                    list_step = 2;
                }
                if (text && !batch.empty()) {
                    *text = static_cast<char*>(malloc(batch.size() + 1));
                    // The exception is caught at the end of this routine, which drops the
                    // connection along with any answers still due.
                    if (!*text)
                        throw std::bad_alloc();
                    memcpy(*text, batch.c_str(), batch.size() + 1);
                    // The caller shows this batch and calls again for the next.
                    WakeNow();
                    // list_step is already set, so the next call carries on with the following
                    // answer.
                    return kDomainErrorInProgress;
                }
                break;
            }
            case 4: {
                // The READDIRs sent ahead past the end (or a failure) are
                // answered before anything else is asked on the connection.
                while (!readdir_ids.empty()) {
                    // The type and contents are ignored here: the result of the listing is settled
                    // in list_result, and these answers are read only to get them out of the way.
                    uint8_t type = 0;
                    if (const DomainError answer = next_readdir_answer(&type))
                        return answer;
                }
                if (list_result) {
                    list_step = 0;
                    return list_result;
                }
                list_step = 3;
                break;
            }
            case 3: {
                // The result of the close becomes the result of the listing.
                const DomainError result = sftp_close_item();
                if (waiting(result))
                    return result;
                list_step = 0;
                return result;
            }
            default:
                SFTP_CHECK(!"a known sftp_list step");
                list_step = 0;
                return SFTP_BAD_REPLY_ERR;
            }
        }
    } catch (...) {
        // The exception is turned into an error value before the reset, and an exception that
        // yields no error still ends as a failure.
        const DomainError failure = DomainErrorFromCurrentException();
        ftp_reset();
        list_step = 0;
        return failure ? failure : SFTP_BAD_REPLY_ERR;
    }
}

DomainError SFTP::send_readdir()
{
    if (const DomainError sent = send_handle_request(SSH2_FXP_READDIR))
        return sent;
    // Recorded only after a successful send, so the list holds the ids awaiting answers, oldest
    // first.
    readdir_ids.push_back(last_request_id);
    return {};
}

// Reads the next reply into `reply` as the answer to the oldest READDIR
// still due, and takes that READDIR off the list: in progress until the
// reply is there, then nothing, or the failure that ends the listing. `type`
// is the reply's type; the reply is then read from after its id.
DomainError SFTP::next_readdir_answer(uint8_t* type)
{
    const DomainError result = next_reply();
    if (blocked(result))
        return kDomainErrorInProgress;
    if (result) {
        list_step = 0;
        return result;
    }
    if (readdir_ids.empty())
        return end_listing(SFTP_BAD_REPLY_ERR);
    // Answers are matched in the order of sending. The id is removed before the reply is examined,
    // so end_listing sees only the READDIRs that are still due after this one.
    const uint32_t expected = readdir_ids.front();
    readdir_ids.pop_front();
    // Nine bytes are the length, the type and the id. The comma expression skips the length and
    // yields false, so the condition fails only when the reply is too short.
    if (!reply_has(9) || (reply.getnet32(), false))
        return end_listing(SFTP_BAD_REPLY_ERR);
    *type = reply.getbyte();
    if (uint32_t(reply.getnet32()) != expected)
        return end_listing(SFTP_BAD_REPLY_ERR);
    return {};
}

// Ends a listing that failed. While READDIRs are still due, their answers
// would meet the next request, so the connection is dropped.
DomainError SFTP::end_listing(DomainError failure)
{
    if (!readdir_ids.empty())
        ftp_reset();
    list_step = 0;
    return failure;
}

// Reads the entries of the NAME reply in `reply` (after its id); sets the
// listing's next step: 1 for the next batch, 3 at the end.
DomainError SFTP::read_name_entries(std::vector<CodedFFname>* list, std::string* text)
{
    // Leaves each entry in the transcript and, where asked for, in the list or the text. Entries
    // read before a faulty one stay in the list; ftp_list discards them when the failure comes
    // back.
    const uint32_t count = uint32_t(reply.getnet32());
    if (count == 0) {
        list_step = 3;
        return {};
    }
    // A count that the packet cannot hold is not believed.
    if (count > reply.count() / kMinimumNameEntry)
        return SFTP_BAD_REPLY_ERR;
    const uint32_t encoding = server_names.Encoding().value();
    // The recent names last for one batch.
    RecentInternedNames recent;
    for (uint32_t i = 0; i < count; ++i) {
        std::string wireName, longName;
        // An entry is its name, its long name and its attributes; the last test makes sure that at
        // least the attribute flags are there before Decode reads them.
        if (!take_string(&wireName) || !take_string(&longName) || !reply_has(4))
            return SFTP_BAD_REPLY_ERR;
        const std::string name = server_names.NameFromServer(wireName);
        SFTPFileAttributes attrs;
        attrs.Decode(reply);
        const std::string shown = server_names.TextFromServer(longName);
        tprintf("%s\n", shown.c_str());
        if (text)
            text->append(shown).append("\n");
        // "." and ".." stay in the text but aren't items of the list.
        if (list && name != "." && name != "..") {
            // A cut name would name another item: such an entry is left out.
            if (name.size() >= kCodedNameSize) {
                // The limit is one byte below the buffer size because of the terminating NUL. The
                // transcript shows at most 100 bytes of the name.
                tprintf("Left out \"%.100s...\": its name of %d bytes is longer than %d\n", name.c_str(),
                        int(name.size()), int(kCodedNameSize - 1));
            } else {
                list->push_back(MakeEntry(name, shown, longName, attrs, encoding, recent));
            }
        }
    }
    SFTP_CHECK(reply.count() == 0);
    list_step = 1;
    return {};
}

// ---- Items ----

DomainError SFTP::simple_path_request(uint16_t& step, uint8_t type, const char* name)
{
    // The step is the caller's own member, passed by reference, so a delete and a folder removal
    // each keep their own place while sharing this code. The name is taken relative to cwd and
    // read only on the call that sends.
    try {
        if (step == 0) {
            if (const DomainError sent = send_string_request(type, server_names.ToServer(join_path(cwd, name))))
                return sent;
            step = 1;
        }
        const DomainError result = get_status();
        if (blocked(result))
            return kDomainErrorInProgress;
        step = 0;
        return result;
    } catch (...) {
        step = 0;
        return DomainErrorFromCurrentException();
    }
}

DomainError SFTP::ftp_delete(const char* name)
{
    return simple_path_request(delete_step, SSH2_FXP_REMOVE, name);
}

DomainError SFTP::ftp_rmdir(const char* name)
{
    return simple_path_request(rmdir_step, SSH2_FXP_RMDIR, name);
}

DomainError SFTP::ftp_rename(const char* oldName, const char* newName)
{
    try {
        if (rename_step == 0) {
            const std::string from = server_names.ToServer(join_path(cwd, oldName));
            const std::string to = server_names.ToServer(join_path(cwd, newName));
            begin_packet();
            // Two strings follow the type and id, each with its own 4-byte length: names of 6 and
            // 8 bytes give 1 + 4 + 4 + 6 + 4 + 8 = 27.
            out_buff.putnet32(1 + 4 + 4 + uint32_t(from.size()) + 4 + uint32_t(to.size()));
            out_buff.putbyte(SSH2_FXP_RENAME);
            out_buff.putnet32(new_request_id());
            out_buff.putstring(from.data(), uint32_t(from.size()));
            out_buff.putstring(to.data(), uint32_t(to.size()));
            if (const DomainError sent = send_packet())
                return sent;
            rename_step = 1;
        }
        const DomainError result = get_status();
        if (blocked(result))
            return kDomainErrorInProgress;
        rename_step = 0;
        return result;
    } catch (...) {
        rename_step = 0;
        return DomainErrorFromCurrentException();
    }
}

// Looks for an existing item first, so that the caller learns whether a folder or a file is in the
// way, which a plain failure status would not say. Then it creates the folder and reads back the
// permissions it received. The output is set to 0 on every call and filled only at the end.
DomainError SFTP::ftp_mkdir(const char* name, int32_t* permissions)
{
    *permissions = 0;
    for (;;) {
        switch (mkdir_step) {
        case 0:
            target_path = join_path(cwd, name);
            mkdir_step = 1;
            [[fallthrough]];
        case 1: {
            const DomainError result = sftp_realpath(target_path, &resolved_path);
            if (waiting(result))
                return result;
            // These three answers are taken to mean that the path may not exist yet, so the
            // creation is tried and the server's reply to MKDIR decides. Any other error ends the
            // operation.
            if (result == SFTP_NO_SUCH_FILE_ERR || result == SFTP_PERMISSION_DENIED_ERR || result == SFTP_FAILURE_ERR) {
                mkdir_step = 3;
                break;
            }
            if (result) {
                mkdir_step = 0;
                return result;
            }
            // A resolved path doesn't prove that the item exists, since a server may resolve a
            // name that is not there; the attributes settle it.
            mkdir_step = 2;
            [[fallthrough]];
        }
        case 2: {
            const DomainError result = sftp_getstat(resolved_path, &scratch_attrs);
            if (waiting(result))
                return result;
            if (result == SFTP_NO_SUCH_FILE_ERR) {
                mkdir_step = 3;
                break;
            }
            mkdir_step = 0;
            if (result)
                return result;
            // Attributes came back, so the name is taken and no MKDIR is sent.
            return scratch_attrs.IsFolder() ? SFTP_FOLDER_EXISTS_ERR : SFTP_FILE_EXISTS_ERR;
        }
        case 3:
            try {
                // Uses target_path, because a failed resolution leaves no resolved path to use.
                // The empty attributes leave the permissions to the server.
                if (const DomainError sent =
                        send_string_attrs_request(SSH2_FXP_MKDIR, server_names.ToServer(target_path),
                                                  SFTPFileAttributes{})) {
                    mkdir_step = 0;
                    return sent;
                }
            } catch (...) {
                mkdir_step = 0;
                return DomainErrorFromCurrentException();
            }
            mkdir_step = 4;
            [[fallthrough]];
        case 4: {
            const DomainError result = get_status();
            if (blocked(result))
                return kDomainErrorInProgress;
            if (result) {
                mkdir_step = 0;
                return result;
            }
            mkdir_step = 5;
            [[fallthrough]];
        }
        case 5: {
            // The new folder's mode is the server's choice, so it is asked for. An error here is
            // returned although the folder has been created.
            const DomainError result = sftp_getstat(target_path, &scratch_attrs);
            if (waiting(result))
                return result;
            mkdir_step = 0;
            if (result)
                return result;
            // Without permissions in the reply the output stays 0, which lacks the valid mark.
            if (scratch_attrs.Has(SFTPFileAttributes::PERMISSIONS))
                *permissions = int32_t(scratch_attrs.permissions | kCodedPermissionsValid);
            return {};
        }
        default:
            SFTP_CHECK(!"a known ftp_mkdir step");
            mkdir_step = 0;
            return SFTP_BAD_REPLY_ERR;
        }
    }
}

// A wait cancels the wake here, and "in progress" passes to the caller, who repeats the call.
DomainError SFTP::stat_item(const char* name, SFTPFileAttributes* attrs)
{
    const DomainError result = sftp_getstat(join_path(cwd, name), attrs);
    if (result.IsInProgress())
        CancelWake();
    return result;
}

DomainError SFTP::ftp_info(const char* name, int64_t* size, int64_t* date)
{
    // "In progress" counts as a set error value, so it returns here too; the outputs are written
    // only when both attributes have arrived.
    if (const DomainError result = stat_item(name, &scratch_attrs))
        return result;
    if (!scratch_attrs.Has(SFTPFileAttributes::SIZE) || !scratch_attrs.Has(SFTPFileAttributes::ACMODTIME))
        return SFTP_BAD_REPLY_ERR;
    *size = int64_t(scratch_attrs.size);
    *date = int64_t(scratch_attrs.mtime) + kSecondsFrom1904To1970;
    return {};
}

DomainError SFTP::ftp_size(const char* name, int64_t* size)
{
    if (const DomainError result = stat_item(name, &scratch_attrs))
        return result;
    if (!scratch_attrs.Has(SFTPFileAttributes::SIZE))
        return SFTP_BAD_REPLY_ERR;
    *size = int64_t(scratch_attrs.size);
    return {};
}

DomainError SFTP::ftp_modtime(const char* name, int64_t* date)
{
    if (const DomainError result = stat_item(name, &scratch_attrs))
        return result;
    if (!scratch_attrs.Has(SFTPFileAttributes::ACMODTIME))
        return SFTP_BAD_REPLY_ERR;
    *date = int64_t(scratch_attrs.mtime) + kSecondsFrom1904To1970;
    return {};
}

namespace {

SFTPFileAttributes DateAttributes(int64_t date)
{
    SFTPFileAttributes attrs;
    attrs.flags = SFTPFileAttributes::ACMODTIME;
    // Turns a date counted from 1904 back into seconds from 1970, the reverse of ftp_modtime. One
    // flag covers both times on the wire, so the access time has to be filled as well and gets the
    // same value.
    attrs.atime = attrs.mtime = uint32_t(date - kSecondsFrom1904To1970);
    return attrs;
}

}  // namespace

// The SETSTAT of a new file's date and the STAT that reads the date back go
// out together: requests on one file are processed in the order received,
// so the STAT sees the date set. The SETSTAT's status is read first
// (ftp_set_modtime), then the STAT's attributes (ftp_modtime). A failed
// send leaves each request to be sent by its own routine.
void SFTP::send_modtime_and_stat(const char* name, int64_t date)
{
    const std::string path = server_names.ToServer(join_path(cwd, name));
    const SFTPFileAttributes attrs = DateAttributes(date);
    RequestBatch batch(*this);
    // After a failed send setstat_step is still 0, so ftp_set_modtime sends the request itself.
    if (send_string_attrs_request(SSH2_FXP_SETSTAT, path, attrs))
        return;
    attrs.Dump();
    // Makes the next sftp_setstat skip its send and read the status of this request.
    setstat_step = 1;
    const uint32_t setstatID = last_request_id;
    const uint8_t type = server_version == 0 ? SSH2_FXP_STAT_VERSION_0 : SSH2_FXP_STAT;
    if (!send_string_request(type, path)) {
        // The STAT's id is kept apart, and the flag is set only when that request really went out.
        stat_request_id = last_request_id;
        stat_pipelined = true;
    }
    // The SETSTAT's status is the next reply to be read, so its id must again be the last one; the
    // second send had replaced it.
    last_request_id = setstatID;
}

// A repeated call passes the date again, but it is used only when the request has not been sent
// yet.
DomainError SFTP::ftp_set_modtime(const char* name, int64_t date)
{
    const DomainError result = sftp_setstat(join_path(cwd, name), DateAttributes(date));
    if (result.IsInProgress())
        CancelWake();
    return result;
}

DomainError SFTP::ftp_chmod(const char* name, int32_t permissions)
{
    SFTPFileAttributes attrs;
    // Only the permissions are marked as present, so the request leaves size and dates alone.
    attrs.flags = SFTPFileAttributes::PERMISSIONS;
    // Only mode bits go to the server: the valid mark and anything above
    // the mode are not permissions.
    attrs.permissions = uint32_t(permissions) & 07777;
    // 07777 keeps the nine rwx bits and the three special bits above them: 0100644 becomes 0644.
    const DomainError result = sftp_setstat(join_path(cwd, name), attrs);
    if (result.IsInProgress())
        CancelWake();
    return result;
}

// ---- FTP only ----

namespace {

DomainError FTPOnly(const char* function)
{
    // The caller's function name is passed in, since the file and line given here are those of
    // this helper.
    sftp::ReportAssertion("false", function, __FILE__, __LINE__);
    return SFTP_FTP_ONLY_ERR;
}

}  // namespace

// These operations have no counterpart in SFTP. Each reports the call under its own name, returns
// the same error and leaves its output arguments untouched.
DomainError SFTP::ftp_account(const char*) { return FTPOnly(__func__); }
DomainError SFTP::ftp_set_macb(bool) { return FTPOnly(__func__); }
DomainError SFTP::ftp_toggle_dirstyle(bool*) { return FTPOnly(__func__); }
DomainError SFTP::ftp_set_mode(bool, bool) { return FTPOnly(__func__); }
DomainError SFTP::ftp_set_port(unsigned long, uint16_t) { return FTPOnly(__func__); }
DomainError SFTP::ftp_pasv(uint32_t*, uint16_t*) { return FTPOnly(__func__); }
DomainError SFTP::ftp_epsv(uint32_t*, uint16_t*) { return FTPOnly(__func__); }
DomainError SFTP::ftp_setup_dataconn(long, bool, bool, const char*) { return FTPOnly(__func__); }
DomainError SFTP::ftp_disconnect_dataconn(bool) { return FTPOnly(__func__); }
DomainError SFTP::ftp_xfer(bool, const char*, bool, char*, size_t) { return FTPOnly(__func__); }
DomainError SFTP::ftp_cmd(const char*, char*) { return FTPOnly(__func__); }
DomainError SFTP::ftp_user(const char*, char*) { return FTPOnly(__func__); }
DomainError SFTP::ftp_index(const char*, char**) { return FTPOnly(__func__); }
