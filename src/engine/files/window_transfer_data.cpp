/*
 * Connects a transfer window to the Downloader and Uploader records it owns, each created on first
 * use and reused by later calls. A download goes through begin_window_download (or
 * restore_window_download when resuming), then window_download for each chunk, then
 * finish_window_download. Paths become FileRefs mostly through RefFor, where a failure turns into
 * an empty optional instead of an exception. The WindowTransferData methods offer this work to the
 * engine as a service, and its UpdateResumeRecord gathers the window's fields into the context
 * from which the resume record is written.
 */
#include "engine/files/window_transfer_data.h"

#include "core/exception_logging.h"
#include "core/text_encoding.h"
#include "engine/files/download_status.h"
#include "engine/services/capability_cache.h"
#include "engine/window/transfer_window.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "system/file_ref.h"
#include "transfer/downloader.h"
#include "transfer/resume_records.h"
#include "transfer/resume_window_services.h"
#include "transfer/uploader.h"

#include <memory>

namespace {

// clear() runs only when the record is created, so calling this in the middle of a download leaves
// its state alone. The plain pointer tw->downloader is refreshed on each call to match the
// shared_ptr that owns the object.
Downloader& WindowDownloader(TransferWindow* tw)
{
    if (!tw->downloader_storage) {
        tw->downloader_storage = std::make_shared<Downloader>();
        tw->downloader_storage->clear();
    }
    tw->downloader = tw->downloader_storage.get();
    return *tw->downloader_storage;
}

TransferStatusUI* StatusHandle(TransferWindow* tw)
{
    return static_cast<TransferStatusUI*>(DownloadStatusOfWindow(tw));
}

void KeepFinished(TransferWindow* tw, const FinishedFiles& finished)
{
    // Without mAnnex there is no list to add to, and the paths are dropped.
    if (!tw->mAnnex) return;
    for (const Utilities::FileRef& file : finished) tw->mAnnex->downloaded_files.emplace_back(file.GetPath());
}

// An empty path and a path that FileRef rejects both give nullopt, without a log entry. Callers
// treat nullopt as "no such file or folder".
std::optional<Utilities::FileRef> RefFor(const std::filesystem::path& path)
{
    try {
        if (path.empty()) return std::nullopt;
        return Utilities::FileRef(path.string(), false);
    } catch (...) {
        return std::nullopt;
    }
}

// "/pub" and "a.txt" give "/pub/a.txt", "/" and "a.txt" give "/a.txt", and an empty folder gives
// the bare name.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The name of the file on the server that a record's address names.
std::string NameInAddress(const std::string& address)
{
    // Trailing NULs count towards a std::string's length and would be parsed as part of the
    // address, so they are cut off first.
    std::string text = address;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    try {
        const RemoteItemSpecPtr spec =
            RemoteItemSpec::FromURL(text, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
        return spec ? spec->GetName() : std::string();
    } catch (...) {
        // An address that cannot be parsed yields an empty name, so one bad record does not stop
        // the caller.
        LogCurrentException();
        return {};
    }
}

}  // namespace

void begin_window_download(TransferWindow* tw, const DownloadStart& start)
{
    Downloader& downloader = WindowDownloader(tw);
    // The decoder tells the window's status entry the format it finds.
    downloader.begin_download(start.name.c_str(), StatusHandle(tw), start.binary, start.binhex_text, start.overwrite,
                              RefFor(start.folder), uint16_t(start.server_type), start.user_started, start.decode);
}

int16_t window_download(TransferWindow* tw, const char* bytes, int64_t count, int64_t mod_time, bool last)
{
    FinishedFiles finished;
    // A negative time cast to uint64_t would become a huge value, so anything not above 0 is
    // passed as 0.
    const int16_t result = WindowDownloader(tw).download(bytes, count, uint64_t(mod_time > 0 ? mod_time : 0), last,
                                                          finished);
    // Only errors are remembered: results 0 and 1 both reset the field to 0, while a negative
    // result is stored as it is.
    tw->last_download_error = result < 0 ? result : 0;
    // Runs after a failed chunk too, so files that were finished before the error are still
    // listed.
    KeepFinished(tw, finished);
    return result;
}

void finish_window_download(TransferWindow* tw, bool abort, bool complete)
{
    // Tests the storage directly, because WindowDownloader would create a record just to finish
    // it.
    if (!tw->downloader_storage) return;
    FinishedFiles finished;
    tw->downloader_storage->finish_download(abort, complete, finished);
    KeepFinished(tw, finished);
}

bool window_download_file(TransferWindow* tw, std::filesystem::path& file)
{
    if (!tw->downloader_storage) return false;
    std::optional<Utilities::FileRef> ref;
    // `file` is written only on success; on false the caller's path is unchanged.
    if (tw->downloader_storage->get_download_fsref(ref) != 0 || !ref) return false;
    file = ref->GetPath();
    return true;
}

std::string window_item_address(TransferWindow* tw, const std::string& name)
{
    try {
        // The address carries the connection's security, so that what is
        // stored from it (a resume record) reconnects just as safely.
        const auto code = LegacyConnectionType(uint8_t(tw->connection_type & 0xff));
        // IsDataChannelProtected falls back to the value kept in the window, so the address can
        // still be built the same way after the protocol object is gone.
        const bool protectedData = tw->encrypt_traffic || ProtocolCapabilities::IsDataChannelProtected(tw);
        const Utilities::required_ptr<SecurityOptions> security =
            SecurityOptionsFromLegacy(code, protectedData ? 1 : 0);
        const RemoteItemSpec spec(Deprecated::ProtocolFromAuthCode(code), tw->hostname, tw->port_number, tw->username,
                                  std::nullopt, JoinPath(tw->work_dir, name), security.get_shared());
        return spec.GetURLString(Utilities::encodingUTF8, false, false);
    } catch (...) {
        LogCurrentException();
        return {};
    }
}

// Only reads the record. Claiming it for a window is the separate step take_resume_point.
std::optional<ResumePoint> find_resume_point(const std::filesystem::path& partial)
{
    const std::optional<Utilities::FileRef> file = RefFor(partial);
    if (!file) return std::nullopt;
    const RestartInfoPtr record = FindResumeRecord(*file);
    if (!record) return std::nullopt;
    ResumePoint point;
    point.name = NameInAddress(record->url);
    // The folder is taken from where the partial file lies now, not from the record.
    point.folder = partial.parent_path();
    point.bytes_received = record->bytes_received;
    point.format = int16_t(record->format_code);
    point.binary = record->binary_xfer != 0;
    point.macbinary = record->macbin_xfer != 0;
    point.binhex_text = record->binhex_text != 0;
    point.state = record->download_state;
    return point;
}

bool take_resume_point(TransferWindow* tw, const std::filesystem::path& partial)
{
    const std::optional<Utilities::FileRef> file = RefFor(partial);
    if (!file) return false;
    const RestartInfoPtr record = FindResumeRecord(*file);
    // A record already in use is refused, so two windows cannot both continue the same partial
    // file.
    if (!record || record->in_use) return false;
    // The claim is written before the reload below, which would otherwise still find the record
    // free.
    record->in_use = 1;
    record->window_id = tw->window_id;
    // The record is no longer offered in the Resume Download window.
    CurrentResumeWindowReload().ReloadResumeDownloadWindow();
    return true;
}

int16_t restore_window_download(TransferWindow* tw, const ResumePoint& point, int32_t server_type, bool user_started)
{
    Downloader& downloader = WindowDownloader(tw);
    // Binary wins over BinHex: a point with both flags set starts with binary true and binhex_text
    // false. The download must be begun before restore_state, which puts the saved decoder state
    // into it.
    downloader.begin_download(point.name.c_str(), StatusHandle(tw), point.binary, point.binhex_text && !point.binary, false,
                              RefFor(point.folder), uint16_t(server_type), user_started, true);
    return downloader.restore_state(point.state);
}

// The record is looked up by the downloader's local file, so this does nothing when the downloader
// cannot name one.
void remove_window_resume_record(TransferWindow* tw)
{
    std::filesystem::path file;
    if (!window_download_file(tw, file)) return;
    if (const std::optional<Utilities::FileRef> ref = RefFor(file)) RemoveResumeRecord(*ref);
}

// Works like WindowDownloader: cleared once on creation, with the plain pointer refreshed on each
// call. The window_upload functions below go through it, so they also work on a window that has no
// uploader yet.
Uploader& window_uploader(TransferWindow* tw)
{
    if (!tw->uploader_storage) {
        tw->uploader_storage = std::make_shared<Uploader>();
        upload_record_clear(*tw->uploader_storage);
    }
    tw->uploader = tw->uploader_storage.get();
    return *tw->uploader_storage;
}

int64_t window_upload_file_size(TransferWindow* tw)
{
    return upload_file_size(window_uploader(tw));
}

int16_t window_upload_format(TransferWindow* tw)
{
    return window_uploader(tw).upload_format;
}

int64_t window_upload_encoded_size(TransferWindow* tw)
{
    return window_uploader(tw).encoded_size;
}

int16_t window_upload_set_position(TransferWindow* tw, int64_t offset)
{
    return upload_set_position(window_uploader(tw), offset);
}

int16_t window_upload(TransferWindow* tw, char* buffer, int64_t& count)
{
    return upload(window_uploader(tw), reinterpret_cast<uint8_t*>(buffer), count);
}

void window_init_upload(TransferWindow* tw, const std::vector<std::filesystem::path>& items, int16_t text_format,
                        int16_t binary_format, int16_t eol_style, int32_t server_type)
{
    std::vector<Utilities::FileRef> refs;
    for (const std::filesystem::path& item : items) {
        // Items without a usable path are left out silently: three items, one of them empty, give
        // a walk over two.
        if (std::optional<Utilities::FileRef> ref = RefFor(item)) refs.push_back(*ref);
    }
    init_upload(window_uploader(tw), refs, text_format, binary_format, tw->store_unique, eol_style,
                uint32_t(server_type));
    // Set after init_upload so that its setup of the record cannot undo the value. Without a
    // protocol object the names are not treated as UTF-8.
    window_uploader(tw).utf8_names = tw->protocol != nullptr && tw->protocol->ftp_names_in_utf8();
}

int16_t window_enumerate_upload_items(TransferWindow* tw)
{
    bool folderStart = false;
    std::optional<Utilities::FileRef> file;
    const int16_t result = enumerate_upload_items(window_uploader(tw), tw->cur_name, folderStart, tw->binary_xfer,
                                                  tw->macbin_xfer, tw->store_unique, file);
    // temp_folder changes only when the walk hands back a file; otherwise the earlier value stays.
    if (file) tw->temp_folder = file->GetPath();
    return result;
}

void window_close_upload_file(TransferWindow* tw)
{
    close_upload_file(window_uploader(tw));
}

void WindowTransferData::finish_download(TransferWindow* tw, bool abort)
{
    // With complete false, abort alone decides: true deletes the file, false keeps the partial
    // one.
    finish_window_download(tw, abort, false);
}

void WindowTransferData::close_upload(TransferWindow* tw)
{
    // The :: is needed because the method hides the free function of the same name. A window
    // without an uploader has nothing to close.
    if (tw->uploader_storage) ::close_upload(*tw->uploader_storage);
}

int16_t WindowTransferData::begin_upload(const BeginUploadArgs& args)
{
    try {
        // These pointers are dereferenced below. Only `entry` may be null, which means the caller
        // wants no item description.
        if (args.uploader == nullptr || args.binary == nullptr || args.macbinary == nullptr) return -50;
        const Utilities::FileRef file(args.local_file.string(), false);
        const int16_t status = ::begin_upload(*args.uploader, file, *args.binary, *args.macbinary, args.format_code,
                                              args.store_unique, args.eol_style, uint32_t(args.server_type));
        // The entry is filled in only after a successful start, so a failure leaves it as it was.
        if (status != 0 || args.entry == nullptr) return status;
        CodedFFname& entry = *args.entry;
        // A name the caller has already set is kept; the local file's name only fills an empty
        // one.
        if (entry.name[0] == '\0') SetTextField(entry.name, file.GetName());
        entry.code = DOC_FF_CODE;
        entry.size = upload_file_size(*args.uploader);
        return 0;
    } catch (...) {
        LogCurrentException();
        return int16_t(OSStatusFromCurrentException());
    }
}

int WindowTransferData::get_download_fsref(TransferWindow* tw, std::filesystem::path& file)
{
    return window_download_file(tw, file) ? 0 : -50;
}

bool WindowTransferData::UpdateResumeRecord(TransferWindow* tw, bool periodic)
{
    try {
        if (!tw->downloader_storage) return false;
        ResumeDownloadContext context{*tw->downloader_storage, std::nullopt};
        const std::string address = window_item_address(tw, tw->cur_name.name);
        // With an empty cur_name the address would name just the folder, for example "/pub/", so
        // url is left unset then.
        if (!address.empty() && tw->cur_name.name[0] != '\0') context.url = address;
        context.binaryXfer = tw->binary_xfer;
        context.macbinXfer = tw->macbin_xfer;
        // The size in cur_name is used when no positive approximate size is known: 0 and 500 give
        // 500.
        context.totalSize = tw->download_approx_size > 0 ? tw->download_approx_size : tw->cur_name.size;
        context.windowId = tw->window_id;
        context.authCode = uint8_t(tw->connection_type);
        // The same test as in window_item_address, so the flag and the security in the address
        // agree.
        context.encrypt = tw->encrypt_traffic || ProtocolCapabilities::IsDataChannelProtected(tw);
        return ::UpdateResumeRecord(context, periodic);
    } catch (...) {
        LogCurrentException();
        return false;
    }
}

void InstallWindowTransferData()
{
    InstallTransferDataServices(std::make_unique<WindowTransferData>());
}
