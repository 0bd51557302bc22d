/*
 * Holds the table of window states and carries out each change from one to another. The queries
 * look a number up in the table or test it against fixed ranges, and they accept numbers that no
 * row has. set_state stores the old and new state, brings title, controls, mirror window and
 * status entry up to date, and posts the poll request that runs the new state's step. It compares
 * old and new to decide whether the controls, busy cursor and sleep lock need work, and it opens a
 * fresh retry record when a retry point is entered outside a retry.
 */
#include "engine/window/window_states.h"

#include "core/exception_logging.h"
#include "core/transcript.h"
#include "engine/window/failure_descriptions.h"
#include "engine/window/engine_clock.h"
#include "engine/services/mirror_window_services.h"
#include "engine/window/poll_step.h"
#include "engine/window/sleep_prevention.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "model/protocol.h"
#include "model/security_options.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct StateRow {
    int16_t number;
    const char* name;
    // Cast straight to EStateKind by state_kind, so these numbers must agree with that enum.
    int8_t kind;
    // Entering such a state while the window is not retrying starts a new retry record: 112 does,
    // 111 does not.
    bool retry_point;
};

// Every state in number order.
constexpr StateRow kStates[] = {
    {-1, "NOT_CONNECTED_RECYCLING", 6, false},
    {0, "NOT_CONNECTED", 0, false},
    {1, "IDLE_DISC", 1, false},
    {2, "CONNECTING_ASK_SECURE_PASS", 6, false},
    {3, "CONNECTING_ASK_PASS", 6, false},
    {4, "CONNECTING_ASK_PASS_FIRST", 6, false},
    {5, "CONNECTING_ASK_SSL_CERT_ERROR", 6, false},
    {6, "CONNECTING_FAILED", 6, false},
    {7, "CONNECTING", 6, false},
    {8, "CONNECTING_CONTINUED", 6, false},
    {103, "GETTING_INFO", 6, false},
    {104, "GETTING_WD", 6, false},
    {105, "GETTING_LIST", 6, false},
    {106, "IDLE", 2, false},
    {107, "ABORTING", 3, false},
    {108, "CHANGING_DIR", 6, false},
    {109, "CHANGING_DIR_UP", 6, false},
    {110, "GET_CHGING_DIR", 6, false},
    {111, "GET_NO_CHNG_DIR", 4, false},
    {112, "GET_RETRIEVING", 4, true},
    {113, "PUT_SETTING_UP", 6, true},
    {114, "PUT_SENDING", 6, false},
    {115, "PUT_CLOSING", 6, false},
    {116, "DELETING_FILE", 6, false},
    {117, "DELETING_DIR", 6, false},
    {118, "RENAMING_FILE", 6, false},
    {119, "MAKING_DIR", 6, false},
    {120, "EDIT_START", 4, false},
    {121, "EDIT_RETRIEVING", 4, true},
    {122, "RGET_START", 4, false},
    {123, "RGET_TRY_CWD", 4, false},
    {124, "RGET_GETTING_WD", 4, false},
    {125, "RGET_GET_LIST", 4, true},
    {126, "RGET_FILE_START", 4, false},
    {127, "RGET_RETRIEVING", 4, true},
    {128, "RGET_BACKTRACK", 4, true},
    {129, "RPUT_START", 6, false},
    {130, "RPUT_SETTING_UP", 6, true},
    {131, "RPUT_MAKING_DIR", 6, false},
    {132, "RPUT_ENTERING_DIR", 6, true},
    {133, "RPUT_LEAVING_DIR", 6, true},
    {134, "RPUT_GETTING_WD", 6, false},
    {135, "RPUT_SENDING", 6, false},
    {136, "RPUT_CLOSING", 6, false},
    {137, "TICKLING", 5, false},
    {138, "QUOTE_CMD", 6, false},
    {139, "VIEW_FILE_START", 4, false},
    {140, "VIEW_FILE_RETRIEVING", 4, false},
    {141, "VIEW_GETTING_LIST", 6, false},
    {142, "RDEL_START", 6, false},
    {143, "RDEL_TRY_CWD", 6, false},
    {144, "RDEL_GETTING_WD", 6, false},
    {145, "RDEL_GET_LIST", 6, true},
    {146, "RDEL_DELETING", 6, true},
    {147, "RDEL_BACKTRACK", 6, true},
    {148, "SENDING_ACCT_PW", 6, false},
    {149, "SENDING_DIR_ACCT_PW", 6, false},
    {150, "GET_CANCELING", 3, false},
    {151, "EDIT_CANCELING", 3, false},
    {152, "RGET_CANCELING", 3, false},
    {153, "GET_NO_CHNG_DIR_RETRY", 4, false},
    {154, "EDIT_START_RETRY", 4, false},
    {155, "RGET_FILE_START_RETRY", 4, false},
    {156, "CHANGING_DIR_HOMEREL", 6, false},
    {157, "GET_CHGING_DIR_HOMEREL", 6, false},
    {158, "RGET_TRY_CWD_HOMEREL", 4, false},
    {159, "RDEL_TRY_CWD_HOMEREL", 6, false},
    {160, "RGET_FILE_START_HOMEREL", 4, false},
    {161, "RDEL_DELETING_HOMEREL", 6, false},
    {162, "SITE_INDEX_CMD", 6, false},
    {163, "RESTART_START", 4, false},
    {164, "RESTART_RETRIEVING", 4, true},
    {165, "RINFO_START", 6, false},
    {166, "RINFO_TRY_CWD", 6, false},
    {167, "RINFO_TRY_CWD_HOMEREL", 6, false},
    {168, "RINFO_GETTING_WD", 6, false},
    {169, "RINFO_GET_LIST", 6, true},
    {170, "RINFO_BACKTRACK", 6, true},
    {171, "RPUT_CHECKING_DATE", 6, true},
    {172, "RPUT_GET_LIST", 6, true},
    {173, "RPUT_DELETE_STRAYS", 6, false},
    {174, "RPUT_RDEL_START", 6, false},
    {175, "RPUT_RDEL_DELETING", 6, true},
    {176, "RPUT_RDEL_TRY_CWD", 6, false},
    {177, "RPUT_RDEL_BACKTRACK", 6, true},
    {178, "RPUT_RDEL_GETTING_WD", 6, false},
    {179, "RPUT_RDEL_GET_LIST", 6, true},
    {180, "RGET_DELETE_STRAYS", 4, false},
    {181, "RGET_CHECKING_DATE", 4, true},
    {182, "XFER_GET_BACKTRACK", 4, true},
    {183, "XFER_GET_CHECKING_DATE", 4, false},
    {184, "XFER_GET_COMPARE_DATES", 4, false},
    {185, "XFER_GET_DELETE_STRAYS", 4, false},
    {186, "XFER_GET_DONE", 4, false},
    {187, "XFER_GET_FILE_START", 4, false},
    {188, "XFER_GET_GETTING_WD", 4, false},
    {189, "XFER_GET_GET_LIST", 4, true},
    {190, "XFER_GET_PASV", 4, false},
    {191, "XFER_GET_TRANSMITTING", 4, false},
    {192, "XFER_GET_SETMODE", 4, false},
    {193, "XFER_GET_START", 4, false},
    {194, "XFER_GET_START_XFER", 4, false},
    {195, "XFER_GET_SYNC_WAIT", 4, false},
    {196, "XFER_GET_TRY_CWD", 4, false},
    {197, "XFER_PUT_BACKTRACK", 4, false},
    {198, "XFER_PUT_CHECKING_DATE", 4, false},
    {199, "XFER_PUT_DELETE_STRAYS", 4, false},
    {200, "XFER_PUT_ENTERING_DIR", 4, true},
    {201, "XFER_PUT_GETTING_WD", 4, false},
    {202, "XFER_PUT_GET_LIST", 4, true},
    {203, "XFER_PUT_LEAVING_DIR", 4, true},
    {204, "XFER_PUT_MAKING_DIR", 4, false},
    {205, "XFER_PUT_PORT", 4, false},
    {206, "XFER_PUT_RDEL_BACKTRACK", 4, true},
    {207, "XFER_PUT_RDEL_DELETING", 4, true},
    {208, "XFER_PUT_RDEL_GETTING_WD", 4, false},
    {209, "XFER_PUT_RDEL_GET_LIST", 4, true},
    {210, "XFER_PUT_RDEL_START", 4, false},
    {211, "XFER_PUT_RDEL_TRY_CWD", 4, false},
    {212, "XFER_PUT_SETMODE", 4, false},
    {213, "XFER_PUT_STORING", 4, false},
    {214, "XFER_PUT_WAITING", 4, false},
    {215, "XFER_GET_RETRIEVING", 4, false},
    {216, "XFER_PUT_SETTING_UP", 4, false},
    {217, "XFER_PUT_SENDING", 4, false},
    {218, "XFER_PUT_CLOSING", 4, false},
    {219, "SETTING_PERMS", 6, false},
    {220, "MOVING_FILE", 6, false},
    {300, "SENDING_PBSZ", 6, false},
    {301, "SENDING_PROT", 6, false},
    {302, "ENABLING_ENCRYPTION", 6, false},
    {303, "DISABLING_ENCRYPTION", 6, false},
    {304, "SENDING_TEST_PWD", 6, false},
    {305, "SENDING_DUMMY_PASSWORD", 6, false},
    {306, "GET_CHGING_DIR_ASK_PASS", 6, false},
    {307, "SENDING_DIR_ACCT_PW_ASK_PASS", 6, false},
    {308, "RGET_GETTING_WD_ASK_FOLDER", 6, false},
    {309, "GET_NO_CHNG_DIR_ASK_FOLDER", 6, false},
    {400, "RETRY_TICKLING", 4, false},
    {401, "RETRY_CANCELING", 4, false},
    {402, "RETRY_CHANGING_DIR", 4, false},
    {403, "RETRY_RETRIEVING_START", 4, false},
    {404, "RETRY_WAITING_TO_RECONNECT", 4, false},};
// Catches a row lost or added by accident, but not one out of place; FindState needs the numbers
// in ascending order.
static_assert(std::size(kStates) == 143);

// The binary search yields the first row whose number is not below the state, so the number must
// still be compared: 50 lands on the row of 103 and gives nullptr, and 500 runs off the end with
// the same result.
const StateRow* FindState(int state)
{
    const auto found = std::lower_bound(std::begin(kStates), std::end(kStates), state,
                                        [](const StateRow& row, int number) { return row.number < number; });
    if (found == std::end(kStates) || found->number != state) return nullptr;
    return found;
}

// GSSAPI, Kerberos 4 and TLS (1, 2 and 4) all count as FTPS; 0 and unknown numbers fall back to
// plain FTP.
const IProtocol& ProtocolFromLegacyConnectionType(int32_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 4:
        return IProtocol::FTPS;
    case 3:
        return IProtocol::SFTP;
    default:
        return IProtocol::FTP;
    }
}

// The listing steps of the recursive walks within one server. GETTING_LIST and the XFER listing
// states are not among them, so entering those leaves list_start_tick alone.
bool IsListingStart(int state)
{
    using namespace WindowState;
    return state == RGET_GET_LIST || state == RDEL_GET_LIST || state == RINFO_GET_LIST || state == RPUT_GET_LIST ||
           state == RPUT_RDEL_GET_LIST;
}

// A fresh retry record for the step about to run.
void StartRetryRecord(TransferWindow* tw)
{
    // Counts and high-water marks left by an earlier step would otherwise be charged to the new
    // one.
    tw->retry_count = 0;
    tw->stall_count = 0;
    tw->retry_reconnect_count = 0;
    tw->ftp_store_high_water_mark = 0;
    tw->upload_retrying = false;
    tw->resume_on_retry = false;
    tw->retry_local_file.clear();
    tw->retrieve_high_water_mark = 0;
    tw->retry_resume_download = false;
    // The folder is saved with its validity, because the path means nothing when work_dir_valid is
    // false; that case is noted in the transcript but does not stop the step.
    tw->retry_work_dir_valid = tw->work_dir_valid;
    SetTextField(tw->retry_work_dir, tw->work_dir);
    if (!tw->work_dir_valid) tprintf("retry_initialize() !tw->work_dir_valid %s\n", state_name(tw->ludra_state));
}

}  // namespace

const char* state_name(int state)
{
    if (const StateRow* row = FindState(state)) return row->name;
    // One buffer serves all unknown numbers: state 50 gives "UNKNOWN_STATE_50", and the next
    // unknown number overwrites it, so copy the text to keep it. Names from the table stay valid
    // for the whole run.
    static char unknown[32];
    std::snprintf(unknown, sizeof unknown, "UNKNOWN_STATE_%d", state);
    return unknown;
}

EStateKind state_kind(int state)
{
    const StateRow* row = FindState(state);
    // A number without a row counts as kind_Other, so callers need not check it first.
    return row ? EStateKind(row->kind) : kind_Other;
}

bool state_is_working(int state)
{
    // The unsigned cast turns -1 (NOT_CONNECTED_RECYCLING) into 65535, which therefore counts as
    // working. Only 0, 1, IDLE and TICKLING do not.
    const uint16_t value = uint16_t(state);
    return value >= 2 && value != WindowState::IDLE && value != WindowState::TICKLING;
}

// Narrower than state_is_working: connecting (2 to 8), asking for the folder, listing it, changing
// folder and the login and protection exchanges are working but not busy. DELETING_FILE (116), for
// example, is both.
bool state_is_busy(int state)
{
    using namespace WindowState;
    switch (state) {
    case GETTING_INFO:
    case GETTING_WD:
    case GETTING_LIST:
    case IDLE:
    case CHANGING_DIR:
    case TICKLING:
    case SENDING_ACCT_PW:
    case SENDING_PBSZ:
    case SENDING_PROT:
    case SENDING_TEST_PWD:
    case SENDING_DUMMY_PASSWORD:
        return false;
    default:
        // States up to 8 end here as not busy, while -1 becomes 65535 and is busy.
        return uint16_t(state) >= 9;
    }
}

bool state_is_retry_point(int state)
{
    const StateRow* row = FindState(state);
    return row != nullptr && row->retry_point;
}

// The one way to change ludra_state. The new state's step does not run inside this call but on a
// later turn of the main run loop, so a caller may still finish its own work after it.
void set_state(TransferWindow* tw, int16_t state)
{
    using namespace WindowState;
    // Both fields are stored before anything else because the calls below get only the window and
    // must find the new state in it. Setting the same state twice makes last_state equal to it,
    // and the earlier state is lost.
    tw->last_state = tw->ludra_state;
    tw->ludra_state = state;

    if (state == CONNECTING) {
        SetTransferWindowTitle(tw, tw->hostname);
    } else if (state == IDLE) {
        tw->tickle_tick = EngineTickCount();
        // A keep-alive restarts the keep-alive wait, not the idle time.
        if (tw->last_state != TICKLING) tw->idle_since = tw->tickle_tick;
    }
    SetTransferWindowEdited(tw, IsTransferWindowBusy(tw));
    // Compares kinds, not states: going from 111 to 112 stays within kind 4 and leaves the
    // controls alone, while 106 to 112 goes from kind 2 to 4 and refreshes them.
    if (state_kind(tw->last_state) != state_kind(state)) state_kind_changed(tw);
    MirrorWindowStateChanged(tw);
    TransferStatusUI::SetState(tw->status, state);
    set_state_failure_description(tw);

    const bool wasWorking = state_is_working(tw->last_state);
    const bool working = state_is_working(state);
    // Skipped only between two working states; a change that starts, ends or stays outside work
    // updates the cursor.
    if (!(wasWorking && working)) UpdateBusyCursor(tw);
    // Every change of state leads to a further step on a later turn.
    poll_soon(tw);
    // Runs just at the edges of work: IDLE to GET_RETRIEVING takes part in the sleep lock,
    // GET_RETRIEVING to PUT_SETTING_UP changes nothing, and the return to IDLE gives it up.
    if (wasWorking != working) update_sleep_prevention(tw, working);

    // While retrying is set the record is kept, or each new attempt would reset retry_count to 0
    // and forget the folder to return to.
    if (!tw->retrying && state_is_retry_point(state)) StartRetryRecord(tw);
    if (IsListingStart(state)) tw->list_start_tick = EngineTickCount();
}

// Also called for windows whose state has not changed, so it works from the window's present
// fields and not from last_state.
void state_kind_changed(TransferWindow* tw)
{
    tw->updating_controls = true;
    // Cleared before the controls are updated, so that no answer cached under the former state is
    // used for them.
    tw->validation_cache_valid = false;
    try {
        UpdateToolbarAndButtons(tw);
        const auto options = SecurityOptionsFromLegacy(LegacyConnectionType(uint8_t(tw->connection_type)),
                                                       IsDataChannelProtected(tw) ? 1 : 0);
        SetSecurityIcon(tw, ProtocolFromLegacyConnectionType(tw->connection_type), options->GetAuthType(),
                        options->GetProtectionType());
    } catch (...) {
        LogCurrentException();
    }
    // Placed after the catch so that the flag is cleared on both paths.
    tw->updating_controls = false;
}
