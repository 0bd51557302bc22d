#include "engine/files/file_transfer_common.h"

#include "core/exception_logging.h"
#include "engine/services/capability_cache.h"
#include "engine/window/engine_clock.h"
#include "engine/window/idle.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "protocol/gftp.h"
#include "prefs/preferences_table.h"
#include "system/alias.h"
#include "system/file_ref.h"

#include <utility>

char* transfer_buffer(TransferWindow* tw, int64_t size)
{
    if (int64_t(tw->upload_buffer.size()) != size) {
        tw->upload_buffer.clear();
        tw->upload_buffer.shrink_to_fit();
        tw->upload_buffer.resize(size_t(size));
    }
    return tw->upload_buffer.data();
}

uint32_t stall_timeout_ticks(const TransferWindow* tw)
{
    return StallTimeoutTicks(tw);
}

bool has_stalled(const TransferWindow* tw, uint32_t since)
{
    const uint32_t limit = stall_timeout_ticks(tw);
    return limit != 0 && EngineTickCount() - since >= limit;
}

void poll_at_stall_deadline(TransferWindow* tw, uint32_t since)
{
    if (const uint32_t limit = stall_timeout_ticks(tw); limit != 0) poll_later(tw, since + limit);
}

int64_t unbuffered_bytes(const TransferWindow* tw)
{
    return tw->xfer_bytes - tw->xfer_unsent;
}

bool is_file_refusal(DomainError error)
{
    if (error.GetDomain() != kErrorDomainMacOS) return false;
    switch (error.GetCode()) {
    case -30000:  // the server refused the command
    case -30006:  // no such file
    case -30008:  // permission denied
    case -30033:  // a name no command can carry: refused before it was sent
    case 24102:   // SFTP: no such file
    case 24103:   // SFTP: permission denied
    case 24104:   // SFTP: the server's failure status about this item
        return true;
    default:
        return false;
    }
}

bool is_server_refusal(TransferWindow* tw, DomainError error)
{
    if (is_file_refusal(error)) return true;
    if (error.GetDomain() != kErrorDomainMacOS || error.GetCode() != -30004 || !tw->protocol) return false;
    const int reply = tw->protocol->ftp_last_reply_code();
    return reply >= 500 && reply <= 599;
}

bool is_file_level_error(DomainError error)
{
    if (is_file_refusal(error)) return true;
    if (error.GetDomain() != kErrorDomainMacOS) return false;
    // 24002: an SFTP reply of the wrong type about this file. -30004: the
    // server refused or broke off this transfer (450, 451, 426, and 550
    // for a file it cannot open) and said so on a control connection that
    // still works.
    return error.GetCode() == 24002 || error.GetCode() == -30004;
}

std::optional<std::filesystem::path> download_folder_setting(bool* missing)
{
    if (missing != nullptr) *missing = false;
    if (!UseDownloadFolder.Get()) return std::nullopt;
    try {
        const Utilities::Alias& alias = DownloadFolder.Get();
        if (alias.IsEmpty()) {
            // The default, the desktop's download folder, was not there
            // yet: the download that needs it makes it. When it cannot be
            // made the window asks for a folder; no folder the user chose
            // went missing, so there is nothing to report.
            constexpr OSType kDownloadsFolder = 0x646F776E;  // 'down'
            const std::optional<Utilities::FileRef> made =
                Utilities::TryFindFolder(Utilities::kUserDomain, kDownloadsFolder, true);
            if (made) return made->GetPath();
            return std::nullopt;
        }
        if (const std::optional<Utilities::FileRef> folder = alias.Resolve()) return folder->GetPath();
    } catch (...) {
        LogCurrentException();
    }
    if (missing != nullptr) *missing = true;
    return std::nullopt;
}

bool take_next_name(TransferWindow* tw)
{
    if (!tw->namelist || tw->namelist->Count() == 0) return false;
    return tw->namelist->Remove(1, &tw->cur_name);
}

void end_command_successfully(TransferWindow* tw)
{
    TransferWindowContinuation success;
    if (tw->mAnnex) {
        success = std::exchange(tw->mAnnex->success_continuation, {});
        tw->mAnnex->failure_continuation = {};
    }
    go_idle(tw, true);
    if (!success) return;
    try {
        success(tw);
    } catch (...) {
        LogCurrentException();
    }
}
