// The shared walk of the recursive commands over remote folders: each
// family (recursive download, recursive delete, Get Info, the deletion of
// an upload's stray folders, the source of a copy between servers and the
// deletion of its destination's strays) has its own states for the same
// steps: take the next entry, try to enter it, learn the folder's path,
// list it, delete an item, come back up. The families' steps live in
// walk_*.cpp, the mirror's in mirror_*.cpp and the recursive upload's in
// recursive_upload.cpp; run_walk_step dispatches to them.
#pragma once

#include "core/domain_error.h"
#include "model/coded_ffname.h"

#include <cstdint>
#include <optional>
#include <string>

struct TransferWindow;

enum class WalkFamily {
    Download,
    Delete,
    Info,
    UploadStrays,
    UploadCompare,  // only the listing of the server folder an upload is compared with
    ServerSource,   // the source window of a copy between servers
    ServerStrays,   // the deletion of a server-to-server mirror's strays
    ServerCompare,  // only the listing of the destination folder of such a mirror
};

struct WalkStates {
    WalkFamily family;
    int16_t start;
    int16_t try_cwd;
    int16_t getting_wd;
    int16_t get_list;
    int16_t backtrack;
    int16_t deleting;  // 0: the family deletes nothing
    int32_t command;   // the command an address entry runs; 0: none
};

// The family whose state this is, with its step: null for other states.
enum class WalkStep { Start, TryCwd, GettingWd, GetList, Backtrack, Deleting };
const WalkStates* walk_family_of(int16_t state, WalkStep* step);
const WalkStates& walk_family(WalkFamily family);

// set_state, skipped when the window is in that state already: the loops
// of the START states take many entries per poll without a poll request
// each.
void walk_enter(TransferWindow* tw, int16_t state);
// The family's next state: the source of a copy between servers stores it
// and waits for its partner; every other family enters it.
void walk_go(TransferWindow* tw, const WalkStates& family, int16_t state);
// Whether the family deletes what it walks (links as files, folders after
// their contents).
bool walk_deletes(const WalkStates& family);
// command_done from a walk step; a copy between servers ends its partner's
// command too.
void walk_command_done(TransferWindow* tw, DomainError error, const std::string& message);
// Get Info's record of the folder just entered.
void note_info_folder(TransferWindow* tw);

// The steps of the shared walk (walk_start.cpp, walk_folders.cpp,
// walk_listing.cpp, walk_delete.cpp).
void step_walk_start(TransferWindow* tw, const WalkStates& family);
void step_walk_try_cwd(TransferWindow* tw, const WalkStates& family);
void step_walk_getting_wd(TransferWindow* tw, const WalkStates& family);
void step_walk_get_list(TransferWindow* tw, const WalkStates& family);
void step_walk_backtrack(TransferWindow* tw, const WalkStates& family);
void step_walk_deleting(TransferWindow* tw, const WalkStates& family);

// A file entry goes to the family's file step (START step 7); false when
// the family stays in its START state to take the next entry.
bool walk_file_entry(TransferWindow* tw, const WalkStates& family);
// An entry walked as a file: code 3, or no code with "MysteryItemsAreFiles"
// on; in a delete a link too.
bool walk_entry_is_file(const CodedFFname& entry, WalkFamily family);

// Ends the command after a refused or failed step: command_done with the
// error and the server's message, the transcript line of the operation,
// the stack cleared as the family does, and the state `next`.
void walk_fail(TransferWindow* tw, const WalkStates& family, const char* operation, DomainError error,
               int16_t next);
// The family's way of clearing the stack after a failure; a copy between
// servers ends on both windows with the error.
void walk_clear_stack(TransferWindow* tw, const WalkStates& family, DomainError error);
// A retry of the failed step as the retry rules decide; false: none, and
// the caller ends the command.
bool walk_retry(TransferWindow* tw, DomainError error, int16_t retryState, bool reconnectHint);
// A modification-time query that failed for another reason than the
// server having no date for the file: retried (writing retryText with the
// attempt; null: never retried), else the command ends and stops. True
// when the caller stops.
bool walk_date_query_failed(TransferWindow* tw, DomainError error, const char* retryText);
// The end of a counting pass: the queue drops folders with nothing to do,
// counts itself, and the transfer-status entry gets its totals.
void walk_end_counting_pass(TransferWindow* tw);
// Success of the whole walk: with refused listing entries or skipped long
// paths it ends as a failure naming them; otherwise idle with notification.
void walk_finish(TransferWindow* tw);
// Ends the command as the failure naming the refused entries and skipped
// long paths, when there are any; answers whether it did. The window's
// state is the caller's.
bool walk_report_skipped(TransferWindow* tw);

// Whether a name learned from a listing may be walked: not empty, not "."
// or "..", no '/', CR, LF; a refused one is written to the transcript and
// counted on the window.
bool walk_accepts_listed_name(TransferWindow* tw, const CodedFFname& entry);
// Whether the server path of `name` inside `folder` fits the window's
// path fields. One that does not is skipped: written to the transcript and
// kept for the error the command ends with; nothing is sent for it.
bool walk_path_fits(TransferWindow* tw, const std::string& folder, const std::string& name);
// A delete that skipped an item cannot empty the folders around it: they
// stay, instead of failing their removal.
void walk_keep_enclosing_folders(TransferWindow* tw);
// The order of the walk's listings: names without regard to case, then by bytes.
bool walk_name_order(const char* a, const char* b);
// The server path of `name` inside `folder` by the server's rules.
std::string walk_join_path(TransferWindow* tw, const std::string& folder, const std::string& name);
bool walk_unix_paths(TransferWindow* tw);
// The file of that name in the window's top listing, which the listing
// step left in name order; none when it lists no such file.
std::optional<CodedFFname> walk_listed_file(TransferWindow* tw, const char* name);

// The local side of a recursive download (walk_download.cpp).
// START step 1: the transfer pass takes its next queued step.
void step_download_replay(TransferWindow* tw);
// GETTING_WD step 5 once the folder's path is pushed; false when it failed
// (the command is ended) or waits for a folder sheet.
bool download_enter_local_folder(TransferWindow* tw, const std::string& path);
// BACKTRACK for the download family; false when the command was ended.
bool download_leave_local_folder(TransferWindow* tw);
// START step 7 in a counting pass that queues the file directly.
void download_queue_file(TransferWindow* tw);

// Mirror downloads (mirror_dates.cpp, mirror_strays.cpp).
void step_rget_checking_date(TransferWindow* tw);
// A mirror's file whose listed date is exact is judged at once, without
// the date state; otherwise it goes to RGET_CHECKING_DATE. Answers whether
// the walk stays in RGET_START.
bool mirror_check_listed_date(TransferWindow* tw);
void step_rget_delete_strays(TransferWindow* tw);
int32_t delete_local_strays(TransferWindow* tw);
// Whether a listed file's date is the server's exact modification time, so
// that no time query is needed for it.
bool listing_date_is_exact(const TransferWindow* tw, const CodedFFname& entry);

// Recursive upload (recursive_upload.cpp), whose folder and stray steps the
// destination of a copy between servers shares: true when the state is
// one of theirs.
bool run_recursive_upload_step(TransferWindow* tw);

// A server-to-server mirror's dates and strays (server_to_server_mirror.cpp):
// true when the state is one of theirs.
bool run_server_to_server_mirror_step(TransferWindow* tw);

// Address entries of a caller's list (url_entry.cpp).
int32_t run_url_entry(int32_t command, TransferWindow* tw);

// Result codes the walk tells apart (Mac OS domain).
namespace walk_code {
inline constexpr int32_t kRefused = -30000;          // the server refused (FTP)
inline constexpr int32_t kUnavailable = -30006;      // no such file or folder (FTP)
inline constexpr int32_t kPermission = -30008;       // permission denied (FTP)
inline constexpr int32_t kListingRestarts = -30011;  // the listing starts again
inline constexpr int32_t kSftpBadReply = 24002;
inline constexpr int32_t kSftpNotAFolder = 24003;
inline constexpr int32_t kSftpExists = 24007;
inline constexpr int32_t kSftpNoSuchFile = 24102;
inline constexpr int32_t kSftpPermission = 24103;
inline constexpr int32_t kSftpFailure = 24104;     // the server's failure status about this item
inline constexpr int32_t kTooDeep = -21018;
inline constexpr int32_t kNoCommandForAddress = -32768;
inline constexpr int32_t kBadName = -37;
}  // namespace walk_code

// The deepest top index at which a walk still enters a folder.
inline constexpr int16_t kWalkDeepestEntry = 62;
// Ticks a START or listing state may hold the run loop in one poll.
inline constexpr uint32_t kWalkStepBudgetTicks = 45;
