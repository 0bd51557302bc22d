// The saved state of a download ("bSSD"): the stored block of the record,
// aliases of its files and folder, and its three buffers, so that a
// download can resume in a later run exactly where its decoder stopped.
#include "core/exception_logging.h"
#include "system/fork.h"
#include "transfer/download_output.h"
#include "transfer/downloader.h"
#include "transfer/format_codes.h"
#include "transfer/stored_aliases.h"

#include <cstring>
#include <limits>

namespace {

// Exactly four bytes with no terminating NUL, so it is appended and compared with an explicit
// length of 4.
constexpr char kStateTag[4] = {'b', 'S', 'S', 'D'};

// A reference that is set is still not enough: TryMake must accept it again at the time of the
// call.
bool Valid(const std::optional<Utilities::FileRef>& file)
{
    return file && Utilities::FileRef::TryMake(*file).has_value();
}

// The sizes of both forks, the open one as it is now.
OSErr CurrentForkSizes(const Utilities::FileRef& file, int32_t openFork, bool openIsData, uint64_t& data,
                       uint64_t& rsrc)
{
    if (OSErr error = getForkSizes(file, data, rsrc); error != 0) return error;
    // This must follow getForkSizes, which fills in both numbers; the size asked through the open
    // fork then replaces the one of that fork only.
    if (openFork != 0) {
        int64_t size = 0;
        if (OSErr error = getForkSize(static_cast<FSIORefNum>(openFork), size); error != 0) return error;
        (openIsData ? data : rsrc) = static_cast<uint64_t>(size);
    }
    return 0;
}

// An open resource fork lives in memory until it is closed: it is stored
// now (closed and opened again at its end), so that a saved state finds on
// disk what it records.
// fork is the record's fork number, by value (the stored block is packed).
OSErr StoreOpenResourceFork(const Utilities::FileRef& file, int32_t fork, bool isData, int32_t& reopened)
{
    reopened = fork;
    if (fork == 0 || isData) return 0;
    // From the close until the new open succeeds there is no usable fork number. Zero is what the
    // caller then puts in the record, so a failure here cannot leave it holding the number of a
    // closed fork.
    reopened = 0;
    if (OSErr error = closeFork(static_cast<FSIORefNum>(fork)); error != 0) return error;
    FSIORefNum ref = 0;
    if (OSErr error = openFork(file, true, Utilities::fsWrPerm, ref); error != 0) return error;
    reopened = ref;
    // The write position goes back to the end, so that a download which continues after the save
    // appends instead of overwriting.
    return setForkPosition(ref, fsFromLEOF, 0);
}

// The alias at offset, resolved; -21017 when its length runs past the end.
OSErr ReadAlias(const std::string& handle, size_t& offset, std::optional<Utilities::FileRef>& item)
{
    std::string record;
    if (!ReadCounted(handle, offset, record)) return kErrNotSavedState;
    return ResolveAliasRecord(record, item);
}

bool IsFlag(uint8_t value)
{
    return value <= 1;
}

// The search stops at size, so a field filled to its last byte without a NUL is refused before it
// can be read as a C string.
bool Terminated(const char* text, size_t size)
{
    return std::memchr(text, 0, size) != nullptr;
}

// Every bounded field of a stored block holds a value that a download can
// have reached; anything else is a damaged record.
bool IsPlausible(const DownloaderBlock& b)
{
    const uint8_t flags[] = {b.out_data_fork, b.binhex_data_fork, b.first_chunk, b.binary,  b.decoding,
                             b.folder_valid,  b.binhex_off,       b.binhex_only, b.replace, b.post_flag,
                             b.decode,        b.machost_extended, b.have_dates,  b.have_finder_info,
                             b.have_name,     b.have_comment,     b.file_created};
    for (uint8_t flag : flags)
        if (!IsFlag(flag)) return false;
    if (b.first_chunk) return false;  // nothing was examined: no state is saved then
    if (!Terminated(b.file_name, sizeof b.file_name) || !Terminated(b.as_comment, sizeof b.as_comment)) return false;
    if (b.sniff_count < 0 || b.sniff_count > 128) return false;
    // A full staging buffer is a legal state, so the block size itself passes.
    if (b.out_staged > kForkBlockSize || b.binhex_staged > kForkBlockSize) return false;
    // Six-bit characters fill eight-bit bytes, so the bits left over after each character run 6,
    // 4, 2, 0 and then repeat. No other count can occur.
    if (b.sixbit_state != 0 && b.sixbit_state != 2 && b.sixbit_state != 4 && b.sixbit_state != 6) return false;
    // The carry must fit in the bits left over: with state 2 it is at most 3, and with state 0 it
    // can only be 0.
    if (b.sixbit_carry >= (1u << b.sixbit_state)) return false;
    // 66 is the longest remainder that text_lines holds back, a full line under the CR LF style.
    if (b.partial_line > 66) return false;
    if (b.bytes_written < 0 || b.bytes_received < 0 || b.data_left < 0 || b.rsrc_left < 0) return false;
    constexpr uint64_t kMaxSize = uint64_t(std::numeric_limits<int64_t>::max());
    // The sizes are unsigned here but are cast to int64_t when the forks are cut, where a larger
    // value would turn negative.
    if (b.saved_data_size > kMaxSize || b.saved_rsrc_size > kMaxSize || b.saved_binhex_data_size > kMaxSize ||
        b.saved_binhex_rsrc_size > kMaxSize)
        return false;
    // Forks in MacBinary are padded to a multiple of 128, so 127 is the most: a fork of 130 bytes
    // takes 126 more to reach 256.
    if (b.mb_data_pad < 0 || b.mb_data_pad > 127 || b.mb_rsrc_pad < 0 || b.mb_rsrc_pad > 127 || b.mb_skip < 0)
        return false;
    // as_entry may equal as_count, which is one past the last entry. The limit of 8 is checked
    // before the loop below uses as_count to index the entries.
    if (b.as_count < 0 || b.as_count > 8 || b.as_entry < 0 || b.as_entry > b.as_count) return false;
    for (int i = 1; i < b.as_count; ++i)
        if (b.as_entries[i].offset < b.as_entries[i - 1].offset) return false;
    // The first byte is the length of the name, not a character of it.
    if (b.as_name[0] > 31) return false;
    uint32_t maxPhase = 0;
    // The highest phase depends on the format: phase 5 passes for AppleSingle but is refused for
    // BinHex, and a plain binary download must be in phase 0.
    switch (b.format) {
    case kFormatText:
    case kFormatBinHex:
    case kFormatMacBinaryIII:
    case kFormatMacBinary2:
    case kFormatMacBinary: maxPhase = 4; break;
    case kFormatBinary: maxPhase = 0; break;
    case kFormatMacHost: maxPhase = 8; break;
    case kFormatAppleSingle: maxPhase = 9; break;
    default: return false;
    }
    return b.phase <= maxPhase;
}

}  // namespace

OSErr Downloader::save_state(SavedDownload& saved, std::string& handle)
{
    // Refused before the format is decided, when neither file can be found, or when one of the
    // three buffers written below is missing.
    if (first_chunk || (!Valid(out_file) && !Valid(binhex_file)) || !in_buffer || !rle_state || !binhex_buffer)
        return kErrNotResumable;
    handle.clear();
    // Cleared first, so that a file that is absent records 0 and not a size from an earlier save.
    saved_data_size = saved_rsrc_size = saved_binhex_data_size = saved_binhex_rsrc_size = 0;
    if (Valid(out_file)) {
        int32_t fork = 0;
        const OSErr stored = StoreOpenResourceFork(*out_file, out_fork, out_data_fork != 0, fork);
        // Taken over before the error check: the fork may have been closed and opened under a new
        // number, or be closed for good, and the record has to follow in either case.
        out_fork = fork;
        if (stored != 0) return stored;
        uint64_t data = 0, rsrc = 0;
        if (OSErr error = CurrentForkSizes(*out_file, out_fork, out_data_fork != 0, data, rsrc); error != 0)
            return error;
        saved_data_size = data;
        saved_rsrc_size = rsrc;
    }
    if (Valid(binhex_file)) {
        int32_t fork = 0;
        const OSErr stored = StoreOpenResourceFork(*binhex_file, binhex_fork, binhex_data_fork != 0, fork);
        binhex_fork = fork;
        if (stored != 0) return stored;
        uint64_t data = 0, rsrc = 0;
        if (OSErr error = CurrentForkSizes(*binhex_file, binhex_fork, binhex_data_fork != 0, data, rsrc); error != 0)
            return error;
        saved_binhex_data_size = data;
        saved_binhex_rsrc_size = rsrc;
    }
    // The order is tag, block length, block, three aliases, three buffers, and restore_state reads
    // it back in the same order. The fork numbers and sizes set above have to be in the block
    // before it is copied here.
    handle.append(kStateTag, 4);
    AppendLE32(handle, static_cast<uint32_t>(kDownloaderBlockSize));
    handle.append(reinterpret_cast<const char*>(static_cast<const DownloaderBlock*>(this)), kDownloaderBlockSize);
    for (const auto* item : {&out_file, &binhex_file, &dest_folder})
        if (OSErr error = AppendAliasRecord(handle, *item); error != 0) return error;
    in_buffer->SaveToHandle(handle);
    rle_state->Save(handle);
    binhex_buffer->SaveToHandle(handle);

    saved = SavedDownload{};
    saved.format = format;
    saved.bytesReceived = bytes_received;
    // The main file comes first when both are there, and the sizes reported are then its own; the
    // BinHex file is only named as the second. Alone, the BinHex file takes the first place.
    if (Valid(out_file)) {
        saved.file = out_file;
        saved.dataForkSize = saved_data_size;
        saved.rsrcForkSize = saved_rsrc_size;
        saved.secondFile = Valid(binhex_file) ? binhex_file : std::nullopt;
    } else {
        saved.file = binhex_file;
        saved.dataForkSize = saved_binhex_data_size;
        saved.rsrcForkSize = saved_binhex_rsrc_size;
    }
    return 0;
}

OSErr Downloader::restore_state(const std::string& handle)
{
    size_t offset = 0;
    uint32_t blockSize = 0;
    // Eight bytes are the tag and the block length, so both can be read once this test passes.
    if (handle.size() < 8 || std::memcmp(handle.data(), kStateTag, 4) != 0) return kErrNotSavedState;
    offset = 4;
    if (!ReadLE32(handle, offset, blockSize) || blockSize != kDownloaderBlockSize ||
        handle.size() - offset < kDownloaderBlockSize)
        return kErrNotSavedState;
    DownloaderBlock image;
    // Copied into a local block because the bytes in the string have no guaranteed alignment, and
    // because the live record must stay untouched until every check has passed.
    std::memcpy(&image, handle.data() + offset, kDownloaderBlockSize);
    offset += kDownloaderBlockSize;
    if (!IsPlausible(image)) return kErrNotSavedState;

    std::optional<Utilities::FileRef> outFile, binhexFile, destFolder;
    if (OSErr error = ReadAlias(handle, offset, outFile); error != 0) return error;
    if (OSErr error = ReadAlias(handle, offset, binhexFile); error != 0) return error;
    if (OSErr error = ReadAlias(handle, offset, destFolder); error != 0) return error;
    // A fork number from an earlier run means nothing as a number now; it only says that the fork
    // was open, and that needs a file to open again.
    if ((image.out_fork != 0 && !outFile) || (image.binhex_fork != 0 && !binhexFile)) return kErrNotSavedState;

    auto inBuffer = std::make_unique<OutletPtr>();
    auto rle = std::make_unique<RLE90State>();
    auto binhexBuffer = std::make_unique<OutletPtr>();
    // The three parts are read in the order they were saved, each moving offset on. Bytes left
    // over after the last one also make the record invalid.
    if (inBuffer->RestoreFromHandle(handle, offset) != 0 || rle->Restore(handle, offset) != 0 ||
        binhexBuffer->RestoreFromHandle(handle, offset) != 0 || offset != handle.size())
        return kErrNotSavedState;

    // Nothing of the window's download changes until the saved state has
    // proved whole; forks left open by the record are closed first.
    FinishedFiles ignored;
    // This has to come before the block is replaced, since the assignment overwrites the only
    // numbers of the forks now open.
    if (out_fork != 0 || binhex_fork != 0) finish_download(false, false, ignored);
    static_cast<DownloaderBlock&>(*this) = image;
    in_buffer = std::move(inBuffer);
    rle_state = std::move(rle);
    binhex_buffer = std::move(binhexBuffer);
    out_file = outFile;
    binhex_file = binhexFile;
    dest_folder = destFolder;
    mLastResult = 0;

    // Bytes written after the save are cut off; the staged bytes in the
    // block follow right after the cut.
    const auto reopen = [](const Utilities::FileRef& file, int32_t& fork, bool dataFork, uint64_t size) -> OSErr {
        FSIORefNum ref = 0;
        if (OSErr error = openFork(file, !dataFork, Utilities::fsWrPerm, ref); error != 0) return error;
        // With 1024 bytes on disk at the save and 1536 now, the fork goes back to 1024, and the
        // restored staged bytes are written from there.
        OSErr error = setForkSize(ref, fsFromStart, static_cast<int64_t>(size));
        if (error == 0) error = setForkPosition(ref, fsFromLEOF, 0);
        // The caller learns the fork number only on success, so a fork that failed halfway is
        // closed here or it would stay open.
        if (error != 0) {
            closeFork(ref);
            return error;
        }
        fork = ref;
        return 0;
    };
    if (out_fork != 0) {
        const bool data = out_data_fork != 0;
        int32_t fork = 0;
        // The restored number belongs to an earlier run. It is cleared before the attempt, so that
        // a failed open leaves the record without a fork instead of with a stale number.
        out_fork = 0;
        if (OSErr error = reopen(*out_file, fork, data, data ? saved_data_size : saved_rsrc_size); error != 0)
            return error;
        out_fork = fork;
    }
    if (binhex_fork != 0) {
        const bool data = binhex_data_fork != 0;
        int32_t fork = 0;
        binhex_fork = 0;
        if (OSErr error = reopen(*binhex_file, fork, data, data ? saved_binhex_data_size : saved_binhex_rsrc_size);
            error != 0)
            return error;
        binhex_fork = fork;
    }
    CurrentDownloadGlue().SetFormat(status, format);
    return 0;
}
