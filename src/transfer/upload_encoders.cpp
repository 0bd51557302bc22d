// The encoder dispatch, the preflight, and the raw and text encoders.
#include "core/exception_logging.h"
#include "core/finder_info.h"
#include "core/transcript.h"
#include "system/fork.h"
#include "system/local_files.h"
#include "transfer/format_codes.h"
#include "transfer/upload_item_info.h"
#include "transfer/uploader.h"

#include <cstring>
#include <vector>

namespace {

constexpr OSErr kEndOfFile = -39;
// The 24107 days from the start of 1904 to the start of 1970, at 86400 seconds each.
constexpr uint64_t kMacToUnixSeconds = 2082844800;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;

}  // namespace

// The name, the catalog and the fork sizes must all be read, and the first failure ends the call
// with info partly filled. The comment is optional: when it cannot be read the field becomes empty
// and the result is still 0.
OSErr ReadUploadItemInfo(const Utilities::FileRef& file, UploadItemInfo& info)
{
    char name[kItemNameBufferSize];
    if (const OSErr status = getItemName(file, name); status != 0) return status;
    info.name = name;
    try {
        const Utilities::CatalogInfo catalog = file.GetCatalogInfo();
        std::memcpy(info.finderInfo.data(), catalog.finderInfo.data(), info.finderInfo.size());
        const uint64_t modification = uint64_t(catalog.modificationTime) + kMacToUnixSeconds;
        const int64_t birth = file.GetIdentity().birthSeconds;
        info.modificationDate = static_cast<uint32_t>(modification);
        // A birth time of 0 means that none is known, and the modification date stands in for it.
        info.creationDate = static_cast<uint32_t>(birth != 0 ? uint64_t(birth) + kMacToUnixSeconds : modification);
    } catch (...) {
        return static_cast<OSErr>(OSStatusFromCurrentException());
    }
    if (const OSErr status = getForkSizes(file, info.dataSize, info.rsrcSize); status != 0) return status;
    char comment[kFinderCommentBufferSize];
    info.comment = getFinderComment(file, comment) == 0 ? comment : "";
    return 0;
}

// A failed open leaves fork_ref at 0, the mark for "no fork open", so a later CloseUploadFork()
// does nothing. The call overwrites fork_ref, so a fork that is still open must be closed first.
OSErr OpenUploadFork(Uploader& u, bool resourceFork)
{
    if (!u.file_ref) return -50;
    const OSErr status = openFork(*u.file_ref, resourceFork, Utilities::fsRdPerm, u.fork_ref);
    if (status != 0) u.fork_ref = 0;
    return status;
}

OSErr CloseUploadFork(Uploader& u)
{
    if (u.fork_ref == 0) return 0;
    const OSErr status = closeFork(u.fork_ref);
    u.fork_ref = 0;
    return status;
}

OSErr ReadUploadFork(Uploader& u, void* buffer, uint64_t& count, bool exact)
{
    const OSErr status = readForkBlocks(u.fork_ref, count, buffer, exact);
    return status == kEndOfFile ? 0 : status;
}

// Opens and closes in turn each fork that the format reads, so an unreadable file fails here and
// not in the middle of its encoding. The format must be a concrete one by now: begin_upload() and
// the walk resolve the automatic choice before they call.
OSErr preflight_upload(Uploader& u)
{
    bool resourceFork = false;
    switch (u.upload_format) {
    case kFormatMacBinaryIII:
    case kFormatBinHex:
    case kFormatAppleSingle:
    case kFormatMacBinary:
        // These formats carry both forks; the ones below send the data fork alone, so their
        // resource fork is not tried.
        resourceFork = true;
        [[fallthrough]];
    case kFormatText:
    case kFormatText2:
    case kFormatBinary:
    case kFormatStuffItX:
    case kFormatGzip:
    case kFormatZip:
    case kFormatTarGzip:
        break;
    default:
        tprintf("preflight_upload() upload_format == %d, UNREACHABLE_ERR\n", int(u.upload_format));
        return kErrUnreachable;
    }
    for (bool fork : {false, true}) {
        if (fork && !resourceFork) break;
        OSErr status = OpenUploadFork(u, fork);
        if (status == kEndOfFile && fork) continue;  // no resource fork
        if (status == 0) status = CloseUploadFork(u);
        if (status != 0) return status;
    }
    return 0;
}

// On entry length is the room in buffer, on return the bytes written. The raw and text encoders
// return 1 while more is to come and 0 with the last block, so the caller repeats the call with
// the same record until it gets 0 or an error.
OSErr upload(Uploader& u, uint8_t* buffer, int64_t& length)
{
    switch (u.upload_format) {
    case kFormatText:
    case kFormatText2:
        return text_upload(u, buffer, length);
    case kFormatMacBinaryIII:
    case kFormatMacBinary:
        return macbin_upload(u, buffer, length);
    // The archive formats are sent as they lie on disk, so they share the raw encoder.
    case kFormatBinary:
    case kFormatStuffItX:
    case kFormatGzip:
    case kFormatZip:
    case kFormatTarGzip:
        return binary_upload(u, buffer, length);
    case kFormatBinHex:
        return binhex_upload(u, buffer, length);
    case kFormatAppleSingle:
        return appsingle_upload(u, buffer, length);
    default:
        tprintf("upload() upload_format == %d, UNREACHABLE_ERR\n", int(u.upload_format));
        length = 0;
        return kErrUnreachable;
    }
}

namespace {

// Step 0 of the raw and text encoders: the data fork opens and step 1 follows.
OSErr StartDataFork(Uploader& u, int64_t& length)
{
    const OSErr status = OpenUploadFork(u, false);
    if (status != 0) {
        length = 0;
        return status;
    }
    // Set only after the open succeeded: after a failure the state stays 0 and another call tries
    // the open again.
    u.upload_state = 1;
    return 0;
}

}  // namespace

OSErr binary_upload(Uploader& u, uint8_t* buffer, int64_t& length)
{
    switch (u.upload_state) {
    case 0:
        if (const OSErr status = StartDataFork(u, length); status != 0) return status;
        [[fallthrough]];
    case 1: {
        // No room is not the end of the file: 1 asks for another call, and nothing has been read.
        if (length <= 0) {
            length = 0;
            return 1;
        }
        uint64_t count = uint64_t(length);
        const OSErr status = ReadUploadFork(u, buffer, count, false);
        length = int64_t(count);
        if (status != 0) return status;
        // Tested after the read, so the call that delivers the last bytes can itself report the
        // end.
        return isForkAtEnd(u.fork_ref) ? 0 : 1;
    }
    default:
        tprintf("binary_upload() upload_state == %d, UNREACHABLE_ERR\n", int(u.upload_state));
        length = 0;
        return kErrUnreachable;
    }
}

namespace {

// Converts the block's line ends into out; a CR at the block's end is held
// back in the record unless the fork has ended. The bytes written.
int64_t ConvertLineEnds(Uploader& u, const uint8_t* block, size_t count, bool atEnd, uint8_t* out)
{
    uint8_t* p = out;
    // text_eol 1 writes CR, 3 writes CR LF, and other values write LF. The value 0 does not get
    // here, as text_upload() passes it to the raw encoder.
    auto newline = [&] {
        if (u.text_eol == 3) *p++ = CR;
        *p++ = u.text_eol == 1 ? CR : LF;
    };
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = block[i];
        if (b == CR) {
            // The LF of a CR LF pair may be the first byte of the next block. Converting the CR
            // now would turn that one line end into two. At the end of the fork nothing can
            // follow, so the CR is converted at once.
            if (i + 1 == count && !atEnd) {
                u.carry_byte = CR;
                u.carry_count = 1;
                break;
            }
            // A CR LF pair counts as one line end, so its LF is stepped over: with text_eol 1, the
            // bytes a CR LF b become a CR b.
            if (i + 1 < count && block[i + 1] == LF) ++i;
            newline();
        } else if (b == LF) {
            newline();
        } else {
            *p++ = b;
        }
    }
    return p - out;
}

}  // namespace

OSErr text_upload(Uploader& u, uint8_t* buffer, int64_t& length)
{
    // Without conversion the bytes go out unchanged, and the raw encoder uses the same state
    // numbers.
    if (u.text_eol == 0) return binary_upload(u, buffer, length);
    switch (u.upload_state) {
    case 0:
        if (const OSErr status = StartDataFork(u, length); status != 0) return status;
        u.carry_count = 0;
        [[fallthrough]];
    case 1: {
        if (length <= 0) {
            length = 0;
            return 1;
        }
        // The held-back CR takes part of the room. With a 1024-byte buffer and text_eol 3, 512
        // bytes are read, or 511 besides a held-back CR; even if all 512 are line ends, the output
        // is 1024 bytes.
        int64_t toRead = length - u.carry_count;
        if (u.text_eol == 3) toRead /= 2;  // every line end may double
        std::vector<uint8_t> block(size_t(u.carry_count) + size_t(toRead));
        if (u.carry_count == 1) block[0] = u.carry_byte;
        uint64_t count = uint64_t(toRead);
        if (const OSErr status = ReadUploadFork(u, block.data() + u.carry_count, count, false); status != 0) {
            length = 0;
            return status;
        }
        const size_t total = size_t(u.carry_count) + count;
        // Cleared before the conversion, which may hold back a new CR from this block.
        u.carry_count = 0;
        const bool atEnd = isForkAtEnd(u.fork_ref);
        length = ConvertLineEnds(u, block.data(), total, atEnd, buffer);
        // Nothing is held back once atEnd is true, so 0 leaves no byte unsent. A result of 1 may
        // come with length 0, when the block was a single CR that is now held back; the caller
        // must not take an empty block for the end.
        return atEnd ? 0 : 1;
    }
    default:
        tprintf("text_upload() upload_state == %d, UNREACHABLE_ERR\n", int(u.upload_state));
        length = 0;
        return kErrUnreachable;
    }
}
