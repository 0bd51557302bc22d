// The records of interrupted downloads: one RestartInfo per partial local
// file, in one program-wide list (most recently refreshed first), each also
// stored in the user defaults under "ResumeDownloadRecords" so that a
// download interrupted in one run can be resumed in a later one.
//
// The stored dictionary maps the decimal text of a non-zero signed 16-bit
// key to a record's stored form: the tag "6TSR" ('RST6' as a little-endian
// number), the length 232, the record's fixed part, then the address text,
// aliases of the partial file and of the second file, and the download's
// saved state ("bSSD"), each after its little-endian 32-bit length.
//
// Start-up calls LoadResumeRecords once (no window exists then, so every
// loaded record is free: in_use and window_id cleared); the engine calls UpdateResumeRecord
// while a download runs and when it stops, and RemoveResumeRecord when it
// completes. Main thread only.
#pragma once

#include "system/file_ref.h"
#include "transfer/downloader.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kResumeDownloadRecordsKey = "ResumeDownloadRecords";

// The fixed part of a record, stored byte for byte: packed, little-endian.
#pragma pack(push, 1)
struct RestartInfoBlock {
    uint8_t reserved0[82];
    int64_t data_fork_length;
    int64_t rsrc_fork_length;
    uint8_t reserved1[70];
    int64_t reserved2;
    int64_t reserved3;
    int64_t bytes_received;
    uint8_t reserved4[8];
    uint64_t saved_tick;
    int64_t total_size;
    uint16_t format_code;
    int16_t record_key;
    uint8_t auth_code;
    uint8_t encrypt;
    uint8_t binary_xfer;
    uint8_t macbin_xfer;
    uint8_t binhex_text;
    uint8_t in_use;
    uint8_t hidden;
    uint8_t reserved5;
    uint32_t window_id;
};
#pragma pack(pop)
static_assert(sizeof(RestartInfoBlock) == 232);
static_assert(offsetof(RestartInfoBlock, bytes_received) == 184);
static_assert(offsetof(RestartInfoBlock, format_code) == 216);
static_assert(offsetof(RestartInfoBlock, window_id) == 228);

struct RestartInfo : RestartInfoBlock {
    RestartInfo() : RestartInfoBlock{} {}
    std::string url;             // the remote file's address, with its NUL
    std::string download_state;  // the decoder's saved state
    std::optional<Utilities::FileRef> partial_file;
    std::optional<Utilities::FileRef> second_file;
};
using RestartInfoPtr = std::shared_ptr<RestartInfo>;

// The Finder file type and creator of a local file (0 when it has none);
// false when they cannot be read. Partial downloads are "Ltmp" "LdRa".
bool ReadFileTypeAndCreator(const std::filesystem::path& file, uint32_t& type, uint32_t& creator);

// ---- Stored form ----
OSErr WriteRestartInfo(const RestartInfo& record, std::string& out);
// -21017 for another tag or length, or counted parts that run past the end;
// an alias that no longer resolves is an error too.
OSErr ReadRestartInfo(const std::string& stored, RestartInfo& record);

// ---- The store in the user defaults ----
// The stored records whose partial files are still there, whole, with the
// partial-download type and creator; the others are removed from the store.
std::vector<RestartInfoPtr> GetResumeDownloadRecords();
// Stores under key, or (key 0) under a new random non-zero key; the key used.
OSErr AddResumeDownloadRecord(const std::string& stored, int16_t key, int16_t& keyUsed);
OSErr RemoveResumeDownloadRecord(int16_t key);

// ---- The program-wide list ----
void LoadResumeRecords();
const std::vector<RestartInfoPtr>& ResumeRecords();
RestartInfoPtr FindResumeRecord(const Utilities::FileRef& file);
void RemoveResumeRecord(const Utilities::FileRef& file);

// What UpdateResumeRecord needs of the transfer window whose download runs.
struct ResumeDownloadContext {
    Downloader& downloader;
    // The current item's address (without its password); none when the
    // window's folder or current name is not known.
    std::optional<std::string> url;
    bool binaryXfer = false;
    bool macbinXfer = false;
    int64_t totalSize = 0;
    uint32_t windowId = 0;
    uint8_t authCode = 0;
    bool encrypt = false;
};

// Makes a fresh record for the download and stores it in place of the
// file's old one. True when a record was stored, or (inUse false) when the
// file's existing record was released: the engine keeps the partial file
// exactly when the answer is true.
bool UpdateResumeRecord(const ResumeDownloadContext& context, bool inUse);
