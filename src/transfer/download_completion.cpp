// The start and the end of a download: the record's reset and options, and
// closing, deleting or completing the output files.
#include "core/exception_logging.h"
#include "core/finder_info.h"
#include "core/transcript.h"
#include "prefs/preferences_table.h"
#include "system/binding.h"
#include "system/local_files.h"
#include "system/temporary_items.h"
#include "transfer/download_output.h"
#include "transfer/downloader.h"
#include "transfer/format_codes.h"

#include <cstring>

using download_output::Slot;

namespace {

// Cuts a UTF-8 text into a buffer of size bytes with its NUL, never
// splitting a character.
void CopyUTF8(char* buffer, size_t size, const char* text)
{
    // A null text gives an empty string. The size must be at least 1, as the NUL needs a byte.
    size_t length = text ? std::strlen(text) : 0;
    if (length >= size) {
        // text[length] is the first byte dropped; while it is a continuation byte, the cut moves
        // back. With size 4, the bytes 61 62 C3 A9 are cut at 3, then at 2, leaving "ab".
        length = size - 1;
        while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80) --length;
    }
    if (length > 0) std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

bool StillExists(const std::optional<Utilities::FileRef>& file)
{
    return file && Utilities::FileRef::TryMake(*file).has_value();
}

// Removes a file that a download leaves unfinished: a file made to replace
// another goes, and the file it was to replace stays as it was.
void DeletePartialFile(const Utilities::FileRef& file)
{
    abandonReplacingFile(file);
    if (StillExists(file)) DeleteObjectRecursively(&file);
}

}  // namespace

Downloader::Downloader()
{
    clear();
}

Downloader::~Downloader()
{
    // An exception that left a destructor would end the program, so it is logged here.
    try {
        dispose();
    } catch (...) {
        LogCurrentException();
    }
}

void Downloader::clear()
{
    // Only the plain base block may be zeroed bytewise; the members with constructors are reset
    // one by one. No fork is closed here, so an open fork's number would be lost.
    std::memset(static_cast<DownloaderBlock*>(this), 0, sizeof(DownloaderBlock));
    in_buffer.reset();
    rle_state.reset();
    binhex_buffer.reset();
    out_file.reset();
    binhex_file.reset();
    dest_folder.reset();
    status = nullptr;
    mLastResult = 0;
}

// Prepares the record for one download. The fields are zeroed first and filled afterwards, so an
// assignment moved above the memset would be lost. No output file is created here.
void Downloader::begin_download(const char* name, TransferStatusUI* statusEntry, bool binaryTransfer,
                                bool mayDiscardText, bool replaceExisting,
                                const std::optional<Utilities::FileRef>& destinationFolder, uint16_t nameFlags,
                                bool postFlag, bool decodingAllowed)
{
    // A download left open is closed (and kept) before the record is reused.
    if (out_fork != 0 || binhex_fork != 0) {
        FinishedFiles ignored;
        finish_download(false, false, ignored);
    }
    // Both the caller and the preference must allow decoding. Without it binhex_off is set, and
    // de_binhex passes its input to write_text unchanged.
    const bool decodeOn = decodingAllowed && DecodingEnabled.Get();
    std::memset(static_cast<DownloaderBlock*>(this), 0, sizeof(DownloaderBlock));
    out_file.reset();
    binhex_file.reset();
    mLastResult = 0;

    first_chunk = 1;
    CopyUTF8(file_name, sizeof file_name, name);
    status = statusEntry;
    binary = binaryTransfer ? 1 : 0;
    in_buffer = std::make_unique<OutletPtr>();
    const bool binhexAuto = CurrentDownloadFileTypes().AutoDecode("com.apple.binhex-archive") && decodeOn;
    binhex_off = binhexAuto ? 0 : 1;
    binhex_only = (mayDiscardText && binhexAuto) ? 1 : 0;
    rle_state = std::make_unique<RLE90State>();
    binhex_buffer = std::make_unique<OutletPtr>();
    dest_folder = destinationFolder;
    folder_valid = StillExists(destinationFolder) ? 1 : 0;
    name_flags = nameFlags;
    replace = replaceExisting ? 1 : 0;
    post_flag = postFlag ? 1 : 0;
    decode = decodeOn ? 1 : 0;
    mod_time = 0;
}

// Has three outcomes: abort deletes the unfinished files, complete hands them to PostProcess, and
// neither flag closes and keeps them. The main file is dealt with before the BinHex one.
void Downloader::finish_download(bool abort, bool complete, FinishedFiles& finished)
{
    // Errors here are not reported: every step that follows still runs.
    try {
        // Noted before CloseFork, which sets out_fork to 0.
        const bool mainOpen = out_fork != 0;
        if (mainOpen) download_output::CloseFork(*this, Slot::Main);
        // A file whose fork was already closed is left alone unless an abort comes during
        // decoding. A BinHex file that FinishDecodedFile completed has no open fork and decoding
        // 0, so a later abort does not delete it.
        if (out_file && (mainOpen || (abort && decoding))) {
            const Utilities::FileRef file = *out_file;
            if (abort) {
                DeletePartialFile(file);
            } else if (complete && (format == kFormatText || format == kFormatBinary || format == kFormatBinHex)) {
                complete_and_hand_off(finished);
            } else {
                download_output::RefreshFolderOf(file);
                FinderInfoBytes info{};
                // The bytes read are not used; a successful read is the condition for handing the
                // file on.
                if (complete && GetFileFinderInfo(file.GetPath(), info) == 0)
                    CurrentDownloadGlue().PostProcess({file, std::string(file_name), decode != 0, post_flag != 0},
                                                      finished);
            }
        }
        out_fork = 0;
        out_staged = 0;

        const bool binhexOpen = binhex_fork != 0;
        if (binhexOpen) download_output::CloseFork(*this, Slot::BinHex);
        if (binhex_file && (binhexOpen || (abort && decoding))) {
            const Utilities::FileRef file = *binhex_file;
            if (abort) {
                DeletePartialFile(file);
            } else {
                download_output::RefreshFolderOf(file);
                FinderInfoBytes info{};
                if (complete && GetFileFinderInfo(file.GetPath(), info) == 0)
                    CurrentDownloadGlue().PostProcess({file, std::nullopt, decode != 0, false}, finished);
            }
        }
        binhex_fork = 0;
        binhex_staged = 0;
    } catch (...) {
        LogCurrentException();
    }
    // Placed after the catch so that it runs even when a step above threw. With the file
    // references gone, a second call finds nothing to delete, which lets the destructor abort
    // after a normal finish.
    in_buffer.reset();
    rle_state.reset();
    binhex_buffer.reset();
    out_file.reset();
    binhex_file.reset();
}

void Downloader::abort_download()
{
    FinishedFiles ignored;
    finish_download(true, false, ignored);
}

void Downloader::dispose()
{
    abort_download();
}

// Prefers the main file to the BinHex one. When neither exists, as after finish_download, it
// returns -50 and leaves the argument untouched.
OSErr Downloader::get_download_fsref(std::optional<Utilities::FileRef>& file) const
{
    if (StillExists(out_file)) {
        file = out_file;
        return 0;
    }
    if (StillExists(binhex_file)) {
        file = binhex_file;
        return 0;
    }
    return -50;
}

// Gives the file its final type, creator, flags and dates. If the Finder information cannot be
// read, the codes are skipped but the date is still set.
void Downloader::complete_file(const Utilities::FileRef& file)
{
    const std::string path = file.GetPath();
    FinderInfoBytes info{};
    if (GetFileFinderInfo(path, info) == 0) {
        // What the file's attribute holds, so that bytes it already has are
        // not written again.
        FinderInfoBytes onDisk = info;
        // Stores a code high byte first: 0x54455854 at offset 4 puts 0x54 in info[4] and 0x45 in
        // info[5]. The type is at offset 0, the creator at 4.
        const auto putCode = [&info](size_t at, uint32_t code) {
            for (int i = 0; i < 4; ++i) info[at + size_t(i)] = static_cast<uint8_t>(code >> (24 - 8 * i));
        };
        // Here the record has no type and only the partial file's creator, so both codes are
        // cleared and the file name decides. Otherwise the record's own codes are written.
        if (file_type == 0 && file_creator == kPartialFileCreator) {
            putCode(0, 0);
            putCode(4, 0);
            try {
                auto& types = CurrentDownloadFileTypes();
                const auto choice = types.TypeForFileName(file_name);
                if (choice && choice->application) {
                    // The application the file opens with is looked up
                    // without the partial file's codes.
                    if (SetFileFinderInfo(path, info) == 0) onDisk = info;
                    // A binding is made only when the file would not already open with the chosen
                    // application.
                    const auto current = types.ApplicationForFile(file);
                    if (!current || current->GetFile() != choice->application->GetFile())
                        Utilities::BindToApplication(file, choice->identifier, *choice->application);
                    // The binding may have given the file a creator: it is kept.
                    if (GetFileFinderInfo(path, info) == 0) onDisk = info;
                    // Must follow the reread, which overwrites info. Only the type is set, so a
                    // creator from the binding survives.
                    if (choice->classicApplication) putCode(0, choice->firstFileType);
                }
            } catch (...) {
                // A failed lookup or binding does not stop completion: the flags are still cleaned
                // and info is written if it differs.
                LogCurrentException();
            }
        } else {
            putCode(0, file_type);
            putCode(4, file_creator);
        }
        // Clears bits 0x0001, 0x0100 and 0x0200 of the flags in bytes 8 and 9, so 0x2101 becomes
        // 0x2000.
        download_output::CleanFinderFlags(info.data());
        if (info != onDisk) SetFileFinderInfo(path, info);
    }
    if (mod_time != 0 && !DontPreserveDates.Get()) setItemDates(file, static_cast<int64_t>(mod_time));
}

// Codes and dates are set before the file takes its final place, so a replaced file is never
// succeeded by one still marked as partial.
OSErr Downloader::complete_and_hand_off(FinishedFiles& finished)
{
    if (!out_file) return -43;
    complete_file(*out_file);
    // The download's file takes the place of the one it replaces only now
    // that it is whole.
    Utilities::FileRef file = *out_file;
    // On failure out_file keeps its old reference and nothing is handed on. On success the
    // reference is stored back, so later steps use the file as it is after the replacement.
    if (OSErr error = finishReplacingFile(file); error != 0) return error;
    out_file = file;
    download_output::RefreshFolderOf(file);
    FinderInfoBytes info{};
    // Unreadable Finder information skips PostProcess but still counts as success.
    if (GetFileFinderInfo(file.GetPath(), info) != 0) return 0;
    bool open = post_flag != 0;
    // The check runs only when opening was requested, and after the replacement, so it judges the
    // final name as well as the first bytes. A runnable file is still handed on, with open false.
    if (open && download_output::IsRunnableFile(file)) {
        tprintf("%s could run as a program: it is not opened automatically\n", file.GetName().c_str());
        open = false;
    }
    CurrentDownloadGlue().PostProcess({file, std::string(file_name), decode != 0, open}, finished);
    return 0;
}

void dispose_download_state(std::string& handle)
{
    // clear alone may keep the allocated memory; shrink_to_fit asks for its release.
    handle.clear();
    handle.shrink_to_fit();
}
