// A mirror between two servers: each window asks its own server for the
// date of its copy of the file, the source compares the two, and after the
// listings of a pair of folders the source finds the destination's strays,
// which the destination then deletes.
#include "engine/walk/walk.h"

#include "core/text_encoding.h"
#include "core/transcript.h"
#include "engine/window/idle.h"
#include "engine/copy/server_to_server_steps.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/address_checks.h"
#include "protocol/gftp.h"
#include "system/date_text.h"

#include <string>
#include <unordered_map>

using namespace WindowState;

namespace {

// Listing dates may be in another time zone.
constexpr int64_t kTimeZoneSlack = 82800;

// The date of the window's copy of cur_name: the server's exact answer, or
// the listed date moved by the time-zone slack (later on the source,
// earlier on the destination, so that a doubt copies the file); 0 when
// there is none. False while the query runs or when it failed and the
// command was ended.
bool CopyDate(TransferWindow* tw, const std::optional<CodedFFname>& listed, int64_t slack, int64_t* result)
{
    GetTransferWindowGlue().TransferStatusSetItemName(tw, tw->cur_name.name);
    int64_t date = 0;
    DomainError error;
    if (listed && listing_date_is_exact(tw, *listed)) {
        date = listed->ldate;
    } else {
        error = tw->protocol->ftp_modtime(tw->cur_name.name, &date);
    }
    if (error.IsInProgress()) return false;
    if (walk_date_query_failed(tw, error, nullptr)) return false;
    tw->retrying = false;
    tw->retry_work_dir_valid = false;
    if (!error && date != 0) {
        *result = date;
    } else {
        *result = listed && listed->ldate != 0 ? listed->ldate + slack : 0;
    }
    return true;
}

void StepSourceCheckingDate(TransferWindow* source)
{
    int64_t date = 0;
    if (!CopyDate(source, source->cur_name, kTimeZoneSlack, &date)) return;
    source->cur_name.ldate = date;
    partner_handoff(source, XFER_GET_COMPARE_DATES);
}

void StepDestinationCheckingDate(TransferWindow* destination)
{
    int64_t date = 0;
    if (!CopyDate(destination, walk_listed_file(destination, destination->cur_name.name), -kTimeZoneSlack, &date))
        return;
    destination->cur_name.ldate = date;
    set_state(destination, XFER_PUT_WAITING);
}

std::string DateText(int64_t date)
{
    return date != 0 ? formatISO8601String(date) : std::string();
}

void StepCompareDates(TransferWindow* source)
{
    TransferWindow* destination = source->partner;
    if (destination == nullptr) {
        go_idle(source, false);
        return;
    }
    const int64_t from = source->cur_name.ldate;
    const int64_t to = destination->cur_name.ldate;
    tprintf("XFER_GET_COMPARE_DATES: src file %s on %s modified %s vs. dest file on %s modified %s\n",
            source->cur_name.name, source->hostname, DateText(from).c_str(), destination->hostname,
            DateText(to).c_str());
    const bool copy = from == 0 || to == 0 || to < from;
    partner_handoff(source, copy ? XFER_GET_FILE_START : XFER_GET_START);
}

// The destination's listing keeps only the names the source does not have;
// the source's drops the files whose destination copy is newer by the
// time-zone slack or more, which are not copied.
void StepFindStrays(TransferWindow* source)
{
    TransferWindow* destination = source->partner;
    if (destination == nullptr) {
        go_idle(source, false);
        return;
    }
    if (destination->namelist && source->namelist) {
        std::unordered_map<std::string, CodedFFname> sourceEntries;
        for (int index = 1; index <= source->namelist->Count(); ++index) {
            CodedFFname entry;
            source->namelist->Get(index, entry);
            sourceEntries.emplace(entry.name, entry);
        }
        std::unordered_map<std::string, bool> newerAtDestination;
        destination->namelist->RemoveIf([&](const CodedItem& entry) {
            const std::string& name = entry.GetRawName();
            if (looksLikeURL(name.c_str(), Utilities::encodingUTF8)) return true;
            const auto namesake = sourceEntries.find(name);
            if (namesake == sourceEntries.end()) return false;
            const CodedFFname& original = namesake->second;
            if (original.code == DOC_FF_CODE && entry.GetCode() == DOC_FF_CODE &&
                original.ldate + kTimeZoneSlack <= entry.GetLDate())
                newerAtDestination[name] = true;
            return true;
        });
        if (!newerAtDestination.empty()) {
            source->namelist->RemoveIf([&](const CodedItem& entry) {
                return entry.GetCode() == DOC_FF_CODE && newerAtDestination.count(entry.GetRawName()) != 0;
            });
        }
    }
    set_state(destination, XFER_PUT_DELETE_STRAYS);
    partner_handoff(source, XFER_GET_START);
}

}  // namespace

bool run_server_to_server_mirror_step(TransferWindow* tw)
{
    switch (tw->ludra_state) {
    case XFER_GET_CHECKING_DATE: StepSourceCheckingDate(tw); return true;
    case XFER_PUT_CHECKING_DATE: StepDestinationCheckingDate(tw); return true;
    case XFER_GET_COMPARE_DATES: StepCompareDates(tw); return true;
    case XFER_GET_DELETE_STRAYS: StepFindStrays(tw); return true;
    default: return false;
    }
}
