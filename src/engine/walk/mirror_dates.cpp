// The date check of a mirror download: the remote file's date (from the
// server's modification-time query, or the listing with a time-zone
// slack) against the local file of the same name.
#include "engine/walk/walk.h"

#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "protocol/gftp.h"
#include "system/date_text.h"
#include "system/local_files.h"
#include "system/transfer_names.h"

#include <optional>

using namespace WindowState;
using namespace walk_code;

namespace {

// The type and creator a download gives its file while writing it (the
// downloader's own header cannot be included beside the window glue).
constexpr uint32_t kPartialFileType = 0x4C746D70;     // 'Ltmp'
constexpr uint32_t kPartialFileCreator = 0x4C645261;  // 'LdRa'

// Listing dates may be in another time zone.
constexpr int64_t kTimeZoneSlack = 82800;

struct RemoteDate {
    int64_t date = 0;
    bool unsure = false;
};

enum class Verdict { Missing, Partial, UpToDate, Older };

std::string Iso(int64_t date)
{
    return formatISO8601String(date);
}

// The local file of that name in the folder, judged against the remote one
// from one reading of the file.
Verdict Judge(TransferWindow* tw, const std::string& folder, const std::string& name, const RemoteDate& remote)
{
    const std::optional<LocalFileFacts> file = readLocalFileFacts(folder, name.c_str());
    if (!file) return Verdict::Missing;
    if (file->fileType == kPartialFileType && file->creator == kPartialFileCreator) {
        tprintf("Local file %s is partial download, need to download again\n", name.c_str());
        return Verdict::Partial;
    }
    const int64_t local = file->contentModTime;
    const char* remoteName = tw->cur_name.name;
    if (remote.date == 0) {
        // No date from the server nor the listing: the sizes decide.
        const bool same = tw->cur_name.size < 0 || int64_t(file->dataLength) == tw->cur_name.size;
        tprintf("Remote file %s has no date, local file %s: sizes %s\n", remoteName, name.c_str(),
                same ? "equal, will not download" : "differ");
        return same ? Verdict::UpToDate : Verdict::Older;
    }
    const bool upToDate = local >= remote.date || (remote.unsure && local == remote.date - kTimeZoneSlack);
    const char* zone = remote.unsure ? ", unsure of time zone" : "";
    tprintf("Remote file %s modified %s, local file %s modified %s%s%s\n", remoteName, Iso(remote.date).c_str(),
            name.c_str(), Iso(local).c_str(), zone, upToDate ? ", will not download" : "");
    return upToDate ? Verdict::UpToDate : Verdict::Older;
}

std::string WithoutExtension(const std::string& name, const char* extension)
{
    const std::string suffix = std::string(".") + extension;
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return {};
}

// Whether the file is to be downloaded: missing, partial or older, also
// under the names without ".bin" and ".hqx".
bool NeedsDownload(TransferWindow* tw, const RemoteDate& remote)
{
    const std::string folder = tw->local_folder.string();
    if (folder.empty()) return true;
    std::string name = localNameForDownload(tw->cur_name.name, GetServerType(tw));
    Verdict verdict = Judge(tw, folder, name, remote);
    if (verdict == Verdict::UpToDate) return false;
    if (verdict == Verdict::Partial) return true;
    for (const char* extension : {"bin", "hqx"}) {
        const std::string shorter = WithoutExtension(name, extension);
        if (shorter.empty()) continue;
        name = shorter;
        verdict = Judge(tw, folder, name, remote);
        if (verdict == Verdict::UpToDate) return false;
        if (verdict == Verdict::Partial) return true;
    }
    return true;
}

}  // namespace

bool listing_date_is_exact(const TransferWindow* tw, const CodedFFname& entry)
{
    // An SFTP listing carries each file's modification time from the same
    // status the time query reads: asking again would give the same date.
    return tw->connection_type == 3 && entry.ldate != 0;
}

namespace {

// The decision once the remote date is known; answers whether the walk
// stays in RGET_START to take the next entry.
bool Decide(TransferWindow* tw, const RemoteDate& remote)
{
    const bool download = NeedsDownload(tw, remote);
    if (tw->is_preflight) {
        TransferSpecPtr step = MakeFileTransferSpec(tw->cur_name);
        step->SetUpToDate(!download, remote.date, remote.unsure);
        tw->mAnnex->mCurTransferSpec = step;
        tw->mAnnex->transfer_queue.Append(step);
        GetTransferWindowGlue().TransferStatusSetBatchProgress(tw, tw->mAnnex->transfer_queue.Size());
        walk_enter(tw, RGET_START);
        return true;
    }
    walk_enter(tw, download ? RGET_FILE_START : RGET_START);
    return !download;
}

}  // namespace

bool mirror_check_listed_date(TransferWindow* tw)
{
    if (!listing_date_is_exact(tw, tw->cur_name)) {
        set_state(tw, RGET_CHECKING_DATE);
        return false;
    }
    GetTransferWindowGlue().TransferStatusSetItemName(tw, tw->cur_name.name);
    return Decide(tw, RemoteDate{tw->cur_name.ldate, false});
}

void step_rget_checking_date(TransferWindow* tw)
{
    GetTransferWindowGlue().TransferStatusSetItemName(tw, tw->cur_name.name);
    int64_t date = 0;
    const DomainError error = tw->protocol->ftp_modtime(tw->cur_name.name, &date);
    if (error.IsInProgress()) return;
    if (walk_date_query_failed(tw, error, "Error checking modification date/time, will retry (attempt #%d)\n")) return;
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    RemoteDate remote;
    if (!error && date != 0) {
        remote.date = date;
    } else if (tw->cur_name.ldate != 0) {
        remote.date = tw->cur_name.ldate + kTimeZoneSlack;
        remote.unsure = true;
    }
    Decide(tw, remote);
}
