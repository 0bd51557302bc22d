// The upload record's life cycle, the set-up of one file or of a walk, and
// the positioning of a resumed upload.
#include "core/transcript.h"
#include "system/fork.h"
#include "transfer/format_codes.h"
#include "transfer/upload_folder_iterator.h"
#include "transfer/uploader.h"

Uploader::Uploader() = default;

Uploader::~Uploader()
{
    upload_record_dispose(*this);
}

namespace {

// Can be called repeatedly, as fork_ref is 0 after the first close. The status of the close is
// dropped.
void CloseFork(Uploader& u)
{
    if (u.fork_ref != 0) closeFork(u.fork_ref);
    u.fork_ref = 0;
}

// The transfer mode that the engine keeps for the format; other codes leave it.
void UploadTransferMode(int16_t format, bool& binary, bool& macbinary)
{
    switch (format) {
    case kFormatText:
    case kFormatText2:
    case kFormatBinHex:
        binary = macbinary = false;
        break;
    case kFormatMacBinaryIII:
    case kFormatMacBinary:
        binary = macbinary = true;
        break;
    case kFormatBinary:
    case kFormatAppleSingle:
    case kFormatStuffItX:
    case kFormatGzip:
    case kFormatZip:
    case kFormatTarGzip:
        binary = true;
        macbinary = false;
        break;
    default:
        break;
    }
}
}  // namespace

// Closes the open fork before the fields are reset, then puts the record back to "no file, no
// walk", ready for another begin_upload() or init_upload().
void upload_record_clear(Uploader& u)
{
    CloseFork(u);
    u.upload_format = 0;
    u.encoded_size = 0;
    u.item_refs.clear();
    u.upload_state = 0;
    u.file_ref.reset();
    u.current_ref.reset();
    u.folder_ref.reset();
    u.text_files_format = 0;
    u.other_files_format = 0;
    u.walk_iterators.clear();
    // -1 means that no folder is open, so the next step of the walk takes a top-level item.
    u.walk_depth = -1;
    u.store_unique = false;
    u.text_eol = 0;
    u.server_type = 0;
    u.carry_byte = 0;
    u.carry_count = 0;
    u.data_left = u.rsrc_left = 0;
    u.data_pad = u.rsrc_pad = 0;
    u.comment.clear();
    u.hqx_bits = 0;
    u.hqx_phase = u.hqx_column = 0;
    u.hqx_crc = 0;
}

// Releases what the record holds but leaves the other fields as they are; upload_record_clear() is
// the one to use before reuse. The destructor calls this too, which does no harm after an earlier
// call.
void upload_record_dispose(Uploader& u)
{
    CloseFork(u);
    u.item_refs.clear();
    u.walk_iterators.clear();
}

// Leaves upload_state alone, unlike close_upload_file(), which also returns the encoder to its
// first step.
void close_upload(Uploader& u)
{
    CloseFork(u);
}

void close_upload_file(Uploader& u)
{
    u.upload_state = 0;
    CloseFork(u);
}


// binary and macbinary are results. They are set before the checks, so they are filled in even
// when the file is refused.
OSErr begin_upload(Uploader& u, const Utilities::FileRef& file, bool& binary, bool& macbinary, int16_t format,
                   bool storeUnique, int16_t textEol, uint32_t serverType)
{
    u.upload_state = 0;
    u.file_ref = file;
    u.current_ref = file;
    u.upload_format = format;
    u.store_unique = storeUnique;
    u.text_eol = textEol;
    u.server_type = serverType;
    // The preflight opens forks into fork_ref and would lose one that is still open.
    CloseFork(u);
    // Must come before the size, the transfer mode and the preflight, which all need a concrete
    // format.
    if (u.upload_format == AUTOMATIC_FORMAT) choose_upload_format(file, u.upload_format);
    u.encoded_size = encoded_upload_size(file, u.upload_format, u.text_eol);
    UploadTransferMode(u.upload_format, binary, macbinary);
    // Runs before the limits are tested, so an unreadable file returns its own error.
    if (const OSErr status = preflight_upload(u); status != 0) return status;
    // A name longer than the Macintosh formats carry is refused like a fork
    // too large: readers of these formats take at most 31 bytes.
    if (!fork_sizes_fit_format(file, u.upload_format) || !name_fits_format(file, u.upload_format))
        return kErrForkTooLargeForFormat;
    return 0;
}

// Only stores the settings; no file is touched until enumerate_upload_items() takes the items,
// starting from the last.
void init_upload(Uploader& u, const std::vector<Utilities::FileRef>& items, int16_t textFilesFormat,
                 int16_t otherFilesFormat, bool storeUnique, int16_t textEol, uint32_t serverType)
{
    u.item_refs = items;
    u.walk_iterators.clear();
    u.walk_depth = -1;
    u.text_files_format = textFilesFormat;
    u.other_files_format = otherFilesFormat;
    u.store_unique = storeUnique;
    u.text_eol = textEol;
    u.server_type = serverType;
}

OSErr upload_set_position(Uploader& u, int64_t offset)
{
    // Resuming needs output that matches the data fork byte for byte, so that an offset in one is
    // the same offset in the other. Text qualifies only without line-end conversion.
    if (u.upload_format == kFormatBinary || (u.upload_format == kFormatText && u.text_eol == 0))
        return binary_upload_set_position(u, offset);
    return kErrUnreachable;
}

OSErr binary_upload_set_position(Uploader& u, int64_t offset)
{
    // Must be called before the first block: it takes over step 0 of the raw encoder by opening
    // the fork itself.
    if (u.upload_state != 0) {
        tprintf("binary_upload_set_position() upload_state == %d, UNREACHABLE_ERR\n", int(u.upload_state));
        return kErrUnreachable;
    }
    if (!u.file_ref) return -50;
    if (const OSErr status = openFork(*u.file_ref, false, Utilities::fsRdPerm, u.fork_ref); status != 0) {
        u.fork_ref = 0;
        return status;
    }
    // The next binary_upload() call now skips its own open, which would start again at byte 0, and
    // reads on from the offset.
    u.upload_state = 1;
    return setForkPosition(u.fork_ref, fsFromStart, offset);
}

// The data fork's size alone: the resource fork is not looked up.
int64_t upload_file_size(const Uploader& u)
{
    // -1 stands for "size unknown", with no file or a failed read; a folder gives 0.
    if (!u.file_ref) return -1;
    try {
        const Utilities::CatalogInfo info = u.file_ref->GetCatalogInfo(false);
        return info.isFolder ? 0 : static_cast<int64_t>(info.dataLength);
    } catch (...) {
        return -1;
    }
}
