// The download decoder and upload encoder operations that the engine's
// idle, stop and upload set-up code calls. The transfer-data library
// provides them; until it is linked in, start-up installs its object here
// and the quiet defaults below run otherwise.
#pragma once

#include "engine/services/installed_service.h"
#include "model/coded_ffname.h"

#include <cstdint>
#include <filesystem>
#include <memory>

struct TransferWindow;
struct Uploader;
struct Downloader;

// The arguments of the one-file upload set-up.
struct BeginUploadArgs {
    Uploader* uploader = nullptr;
    std::filesystem::path local_file;
    CodedFFname* entry = nullptr;  // filled in with the file's name, size and kind
    bool* binary = nullptr;        // in/out
    bool* macbinary = nullptr;     // in/out
    int16_t format_code = 0;
    bool server_supports_macbinary = false;
    bool server_type_is_9 = false;
    bool store_unique = false;
    int16_t eol_style = 0;
    int32_t server_type = 0;
};

class TransferDataServices {
public:
    virtual ~TransferDataServices() = default;
    // Closes the local file; deletes it when aborting.
    virtual void finish_download(TransferWindow*, bool /*abort*/) {}
    virtual void close_upload(TransferWindow*) {}
    // 0 on success.
    virtual int16_t begin_upload(const BeginUploadArgs&) { return -50; }
    // The local file being written; -50 when none.
    virtual int get_download_fsref(TransferWindow*, std::filesystem::path& /*file*/) { return -50; }
    // Brings the resume record of the window's current download up to date;
    // true when the download can be resumed and its record is stored. The
    // default keeps the partial file: nothing is deleted on a guess.
    virtual bool UpdateResumeRecord(TransferWindow*, bool /*periodic*/) { return true; }
};

inline void InstallTransferDataServices(std::unique_ptr<TransferDataServices> services)
{
    InstalledService<TransferDataServices>::Install(std::move(services));
}
inline TransferDataServices& GetTransferDataServices() { return InstalledService<TransferDataServices>::Get(); }
// The resume record of the window's current download (see above).
inline bool UpdateResumeRecord(TransferWindow* tw, bool periodic)
{
    return GetTransferDataServices().UpdateResumeRecord(tw, periodic);
}
