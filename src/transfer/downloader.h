// A transfer window's download record: the state of the file being
// downloaded. The engine hands it each received chunk in order; on the
// first 128 bytes it decides how the stream is encoded (text, raw data,
// MacBinary, MacHost, AppleSingle; BinHex 4.0 is found inside text), creates
// the local file in the destination folder and decodes the stream into the
// file's forks, Finder information, dates and comment as the bytes arrive.
// Chunks may end anywhere; unconsumed bytes wait in the record's buffers.
//
// Per window: clear once; then per download begin_download, any number of
// download calls, and one finish_download. save_state and restore_state
// (a "bSSD" block) let an interrupted download resume in a later run.
//
// Results are 16-bit status codes: 0 done, 1 more data expected, negative an
// error (-21002 to -21012 and -21017 of the formats, file-system codes as
// they come). Main thread only.
#pragma once

#include "system/file_ref.h"
#include "system/fork_io.h"
#include "transfer/download_services.h"
#include "transfer/outlet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Download result codes.
inline constexpr OSErr kErrNotMacHost = -21002;
inline constexpr OSErr kErrMacBinaryEndedEarly = -21003;
inline constexpr OSErr kErrBinHexCorrupt = -21004;
inline constexpr OSErr kErrBinHexEndedEarly = -21005;
inline constexpr OSErr kErrNothingWrittenDiscarded = -21006;
inline constexpr OSErr kErrNothingWritten = -21007;
inline constexpr OSErr kErrMacBinary2EndedEarly = -21008;
inline constexpr OSErr kErrNotAppleSingle = -21009;
inline constexpr OSErr kErrNotResumable = -21011;
inline constexpr OSErr kErrMacBinaryIIIEndedEarly = -21012;
inline constexpr OSErr kErrNotSavedState = -21017;

// The file type and creator that a download in progress carries.
inline constexpr uint32_t kPartialFileType = 0x4C746D70;     // 'Ltmp'
inline constexpr uint32_t kPartialFileCreator = 0x4C645261;  // 'LdRa'

// The part of the record that a saved state stores byte for byte: packed
// with 2-byte alignment, host byte order, flags one byte (0 or 1). Its
// layout is a stored format; never reorder it.
#pragma pack(push, 2)
struct DownloaderBlock {
    char file_name[256];
    uint64_t saved_data_size;
    uint64_t saved_rsrc_size;
    uint64_t saved_binhex_data_size;
    uint64_t saved_binhex_rsrc_size;
    int64_t bytes_written;
    int64_t bytes_received;
    uint8_t sniff_buffer[128];
    int32_t sniff_count;
    uint16_t name_flags;
    int16_t format;
    uint16_t out_staged;
    char out_stage[512];
    uint16_t binhex_staged;
    char binhex_stage[512];
    uint8_t out_data_fork;
    uint8_t binhex_data_fork;
    uint8_t first_chunk;
    uint8_t binary;
    uint8_t decoding;
    uint8_t folder_valid;
    uint8_t binhex_off;
    uint8_t binhex_only;
    uint8_t sixbit_carry;
    uint8_t reserved1;
    uint32_t sixbit_state;
    uint32_t partial_line;
    uint32_t phase;
    int64_t data_left;
    int64_t rsrc_left;
    uint8_t finder_info[16];
    uint32_t file_type;
    uint32_t file_creator;
    uint64_t mod_time;
    uint8_t replace;
    uint8_t post_flag;
    uint8_t decode;
    uint8_t reserved2;
    uint16_t crc;
    uint8_t reserved3[16];
    uint32_t machost_type;
    uint32_t machost_left;
    uint8_t machost_extended;
    uint8_t reserved4;
    int16_t mb_data_pad;
    int16_t mb_rsrc_pad;
    uint16_t mb_comment_len;
    int16_t mb_skip;
    uint32_t create_date;
    uint32_t modify_date;
    int16_t as_entry;
    int16_t as_count;
    struct {
        uint32_t id;
        uint32_t offset;
        uint32_t length;
    } as_entries[8];
    uint32_t as_offset;
    uint8_t as_name[32];
    uint8_t reserved5[224];
    uint8_t ext_finder_info[16];
    uint32_t as_create;
    uint32_t as_modify;
    uint32_t as_backup;
    char as_comment[202];
    uint8_t have_dates;
    uint8_t have_finder_info;
    uint8_t have_name;
    uint8_t have_comment;
    uint8_t file_created;
    uint8_t reserved6;
    int32_t out_fork;
    int32_t binhex_fork;
};
#pragma pack(pop)

inline constexpr size_t kDownloaderBlockSize = 2190;
static_assert(sizeof(DownloaderBlock) == kDownloaderBlockSize);
static_assert(offsetof(DownloaderBlock, sniff_count) == 432);
static_assert(offsetof(DownloaderBlock, binhex_staged) == 954);
static_assert(offsetof(DownloaderBlock, out_data_fork) == 1468);
static_assert(offsetof(DownloaderBlock, sixbit_state) == 1478);
static_assert(offsetof(DownloaderBlock, finder_info) == 1506);
static_assert(offsetof(DownloaderBlock, replace) == 1538);
static_assert(offsetof(DownloaderBlock, crc) == 1542);
static_assert(offsetof(DownloaderBlock, machost_type) == 1560);
static_assert(offsetof(DownloaderBlock, mb_data_pad) == 1570);
static_assert(offsetof(DownloaderBlock, as_entry) == 1586);
static_assert(offsetof(DownloaderBlock, as_entries) == 1590);
static_assert(offsetof(DownloaderBlock, as_offset) == 1686);
static_assert(offsetof(DownloaderBlock, ext_finder_info) == 1946);
static_assert(offsetof(DownloaderBlock, as_comment) == 1974);
static_assert(offsetof(DownloaderBlock, have_dates) == 2176);
static_assert(offsetof(DownloaderBlock, out_fork) == 2182);

// What save_state reports besides the saved bytes.
struct SavedDownload {
    int16_t format = 0;
    int64_t bytesReceived = 0;
    std::optional<Utilities::FileRef> file;
    uint64_t dataForkSize = 0;
    uint64_t rsrcForkSize = 0;
    std::optional<Utilities::FileRef> secondFile;
    uint64_t secondDataForkSize = 0;
    uint64_t secondRsrcForkSize = 0;
};

class Downloader : public DownloaderBlock {
public:
    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // ---- Start and end of a download ----
    // Zeroes the whole record (a new transfer window).
    void clear();
    void begin_download(const char* name, TransferStatusUI* statusEntry, bool binaryTransfer, bool mayDiscardText,
                        bool replaceExisting, const std::optional<Utilities::FileRef>& destinationFolder,
                        uint16_t nameFlags, bool postFlag, bool decodingAllowed);
    // One chunk; modTime (seconds since 1904) is kept when not 0.
    OSErr download(const void* bytes, int64_t length, uint64_t modTime, bool last, FinishedFiles& finished);
    // (abort, not complete) abandons and deletes the files; (not abort,
    // complete) ends normally; (not abort, not complete) stops and keeps the
    // partial file.
    void finish_download(bool abort, bool complete, FinishedFiles& finished);
    void abort_download();
    void dispose();
    // The output file, else the BinHex output file; -50 when neither is valid.
    OSErr get_download_fsref(std::optional<Utilities::FileRef>& file) const;

    // ---- Saved state ----
    OSErr save_state(SavedDownload& saved, std::string& handle);
    OSErr restore_state(const std::string& handle);

    // The last result of download: negative once a decoder has failed.
    OSErr last_result() const { return mLastResult; }

    // ---- The decoders (called by download) ----
    OSErr write_text(const uint8_t* bytes, int64_t length);
    OSErr text_dnld(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished);
    OSErr binary_dnld(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished);
    OSErr de_binhex(const uint8_t* bytes, int64_t length, FinishedFiles& finished);
    OSErr mac_binary_dnld(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished);
    OSErr mac_host_dnld(const uint8_t* bytes, int64_t length, FinishedFiles& finished);
    OSErr appsingle_dnld(const uint8_t* bytes, int64_t length, FinishedFiles& finished);

    // Fields after the stored block (a saved state rebuilds them).
    std::unique_ptr<OutletPtr> in_buffer;
    std::unique_ptr<RLE90State> rle_state;
    std::unique_ptr<OutletPtr> binhex_buffer;
    std::optional<Utilities::FileRef> out_file;
    std::optional<Utilities::FileRef> binhex_file;
    std::optional<Utilities::FileRef> dest_folder;
    TransferStatusUI* status = nullptr;

private:
    friend struct DownloadOutput;

    OSErr detect_and_dispatch(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished);
    OSErr dispatch(const uint8_t* bytes, int64_t length, bool last, FinishedFiles& finished);
    OSErr end_of_stream(OSErr result);
    OSErr text_lines(uint8_t* text, int64_t length, bool last, FinishedFiles& finished);
    OSErr feed_binhex_run(const uint8_t* bytes, int64_t length, FinishedFiles& finished);
    OSErr binhex_parse(FinishedFiles& finished);

    // The completion step of the text and binary paths: type, creator,
    // application and dates by file type.
    void complete_file(const Utilities::FileRef& file);
    // The completion step, then the file takes the place of the file it
    // replaces, the folder is refreshed and the file handed on.
    OSErr complete_and_hand_off(FinishedFiles& finished);

    OSErr mLastResult = 0;
};

// Releases a saved state.
void dispose_download_state(std::string& handle);

// The line test of the text path: whether the line (with its line end) is
// BinHex 4.0 data; inBinHex when a BinHex run is already under way.
bool IsBinHexLine(const uint8_t* line, int64_t length, bool inBinHex);
// The header tests of detection.
bool IsMacBinaryHeader(const uint8_t* header, int64_t available, bool whole);
bool IsAppleSingleHeader(const uint8_t* header, int64_t available);
