// A transfer window's upload record: the local file being uploaded and how
// it is encoded on its way to the server. The engine sets it up for one
// file (begin_upload) or for a walk over chosen items and folders
// (init_upload, then enumerate_upload_items), then pulls the encoded bytes
// step by step with upload until a step returns 0, and ends each file with
// close_upload_file.
//
// Formats (transfer/format_codes.h): 1 and 2 text with line ends converted,
// 4 and 11 to 14 raw data, 3 and 10 MacBinary III, 5 BinHex 4.0, 6
// AppleSingle; 9 picks one of them by looking into the file's resource fork.
//
// Results are 16-bit status codes: 0 success (an encoder step: its bytes
// are the last), 1 more steps follow, negative an error: the file system's
// codes, -21021 for a fork of 2 GB or more in a Macintosh format (or a name
// that does not fit one), -32768 for a format or step nothing handles.
// Main thread only.
#pragma once

#include "model/transfer_spec.h"
#include "system/file_ref.h"
#include "system/fork_io.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CodedFFname;

inline constexpr OSErr kErrForkTooLargeForFormat = -21021;
inline constexpr OSErr kErrUnreachable = -32768;

// The deepest folder level the walk opens.
inline constexpr int kMaximumWalkDepth = 128;

// One open folder level of the walk; defined beside the walk.
class UploadFolderIterator;

struct Uploader {
    Uploader();
    ~Uploader();
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    int16_t upload_format = 0;
    int64_t encoded_size = 0;
    // The top-level items of a walk not yet taken, taken from the end.
    std::vector<Utilities::FileRef> item_refs;
    int16_t upload_state = 0;
    std::optional<Utilities::FileRef> file_ref;
    std::optional<Utilities::FileRef> current_ref;
    std::optional<Utilities::FileRef> folder_ref;
    int16_t text_files_format = 0;
    int16_t other_files_format = 0;
    FSIORefNum fork_ref = 0;  // 0 whenever no fork is open
    std::vector<std::unique_ptr<UploadFolderIterator>> walk_iterators;
    int16_t walk_depth = -1;
    bool store_unique = false;
    int16_t text_eol = 0;
    uint32_t server_type = 0;
    bool utf8_names = false;  // the connection's names travel as UTF-8
    // Text encoder: a CR held back from the previous step.
    uint8_t carry_byte = 0;
    int16_t carry_count = 0;
    // MacBinary encoder.
    int64_t data_left = 0;
    int64_t rsrc_left = 0;
    int16_t data_pad = 0;
    int16_t rsrc_pad = 0;
    std::string comment;
    // BinHex encoder.
    uint8_t hqx_bits = 0;
    int16_t hqx_phase = 0;
    int16_t hqx_column = 0;
    uint16_t hqx_crc = 0;
};

// ---- Life cycle ----
void upload_record_clear(Uploader& u);
void upload_record_dispose(Uploader& u);
// Closes the open fork; the step is kept.
void close_upload(Uploader& u);
// After each file: back to step 0 with no fork open.
void close_upload_file(Uploader& u);

// ---- Setting up ----
// One file. binary and macbinary receive the transfer mode of the format.
OSErr begin_upload(Uploader& u, const Utilities::FileRef& file, bool& binary, bool& macbinary, int16_t format,
                   bool storeUnique, int16_t textEol, uint32_t serverType);
// A walk over the items (a private copy is kept); items then come from
// enumerate_upload_items.
void init_upload(Uploader& u, const std::vector<Utilities::FileRef>& items, int16_t textFilesFormat,
                 int16_t otherFilesFormat, bool storeUnique, int16_t textEol, uint32_t serverType);

// ---- Format choice, sizes, limits and names ----
// The automatic choice for a file; 4 when it cannot be made.
void choose_upload_format(const Utilities::FileRef& file, int16_t& format);
// The identifier of the type the file is uploaded as when its format is automatic.
std::string automatic_upload_type(const Utilities::FileRef& file);
int64_t encoded_upload_size(const Utilities::FileRef& file, int16_t format, int16_t textEol);
// Both forks below 2 GB for the Macintosh formats.
bool fork_sizes_fit_format(const Utilities::FileRef& file, int16_t format);

// A file's fork sizes read once for the calls of one step that need them
// (type choice, encoded size, limits); never kept for a later step.
struct UploadForkSizes {
    OSErr status = 0;  // of getForkSizes; both sizes are 0 unless it is 0
    uint64_t dataSize = 0;
    uint64_t rsrcSize = 0;
};
UploadForkSizes read_upload_fork_sizes(const Utilities::FileRef& file);
// The same from the file's catalog information just read and its path.
UploadForkSizes read_upload_fork_sizes(const Utilities::CatalogInfo& catalog, const std::string& path);
// The same answers as the calls above, from the file's type
// (UploadFileTypes::TypeForLocalFile) and sizes just read.
std::string automatic_upload_type(const Utilities::FileRef& file, const std::string& fileType,
                                  const UploadForkSizes& sizes);
int64_t encoded_upload_size(const UploadForkSizes& sizes, int16_t format, int16_t textEol);
bool fork_sizes_fit_format(const UploadForkSizes& sizes, int16_t format);
// The name below 32 bytes for the Macintosh formats.
bool name_fits_format(const Utilities::FileRef& file, int16_t format);
// The name under which the file is put for its outgoing type (identifiers);
// extension receives the extension added or substituted, if any.
std::string outgoing_upload_name(const std::string& name, const std::string& outgoingType,
                                 const std::string& fileType, std::string& extension);

// ---- Positions and sizes ----
// Resuming: only raw data and unconverted text.
OSErr upload_set_position(Uploader& u, int64_t offset);
OSErr binary_upload_set_position(Uploader& u, int64_t offset);
// The data fork's logical size; -1 when it cannot be read.
int64_t upload_file_size(const Uploader& u);

// ---- Encoders: one step each; length is the capacity in, the bytes written out ----
OSErr preflight_upload(Uploader& u);
OSErr upload(Uploader& u, uint8_t* buffer, int64_t& length);
OSErr text_upload(Uploader& u, uint8_t* buffer, int64_t& length);
OSErr binary_upload(Uploader& u, uint8_t* buffer, int64_t& length);
OSErr appsingle_upload(Uploader& u, uint8_t* buffer, int64_t& length);
OSErr macbin_upload(Uploader& u, uint8_t* buffer, int64_t& length);
OSErr binhex_upload(Uploader& u, uint8_t* buffer, int64_t& length);

// ---- The walk ----
// 1 an item was produced into entry, 0 the walk is complete, negative an
// error (the item at hand is lost; the walk can go on).
int16_t enumerate_upload_items(Uploader& u, CodedFFname& entry, bool& folderStart, bool& binary, bool& macbinary,
                               bool& storeUnique, std::optional<Utilities::FileRef>& file);
// Whether a listed remote item has a counterpart in the folder the walk finished last.
bool has_local_counterpart(const Uploader& u, const CodedFFname& entry, uint32_t serverType);

// ---- Queued items (upload_queue.cpp) ----
// The next item of the walk as a transfer step for the window's queue:
// empty when result is 0 (the walk is complete) or negative (that item failed).
TransferSpecPtr next_upload(Uploader& u, int16_t& result);
// Loads the record for a queued file of a recursive upload.
void upload_from_transfer_spec(Uploader& u, const TransferSpecPtr& spec);
