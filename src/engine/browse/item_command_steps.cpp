// The commands on named items of the current folder, one item per poll
// step: rename and move, make folder, raw commands, the server's search
// and set permissions. They keep the listing in step themselves instead of
// reading it again.
#include "engine/browse/navigation_steps.h"

#include "core/dates1904.h"
#include "core/localized_string.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/commands/command_start.h"
#include "engine/commands/command_steps.h"
#include "engine/window/disconnect.h"
#include "engine/window/engine_clock.h"
#include "engine/browse/file_list.h"
#include "engine/window/idle.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "system/ftp_server_types.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

#include <cstring>

using namespace WindowState;

namespace {

// Fifteen ticks are a quarter second; this bounds how long one poll of step_site_index goes on
// collecting names.
constexpr uint32_t kSearchStepTicks = 15;
constexpr size_t kReplySize = 4096;
constexpr size_t kShortcutListTitleSize = 255;

// Ends the command with the step's failure; the connection stays up.
void FailItemStep(TransferWindow* tw, const char* operation, DomainError error)
{
    command_done(tw, error, server_message(tw).c_str(), false, false);
    // Logs the state in which the step failed, so it has to come before go_idle.
    log_step_failure(operation, error, tw->ludra_state);
    go_idle(tw, false);
}

void ShowItem(TransferWindow* tw)
{
    GetTransferWindowGlue().TransferStatusSetFilename(tw->status, tw->cur_name.name);
}

bool IsVMS(TransferWindow* tw)
{
    return GetServerType(tw) == serverType_VMS;
}

// The new name takes the item out of this folder.
bool HasFolderPart(TransferWindow* tw, const char* name)
{
    // On VMS a bracket opens a directory part, so "[OTHER]A.TXT" counts there as "docs/a.txt" does
    // on any server; a plain "a.txt" never does.
    return std::strchr(name, '/') != nullptr || (IsVMS(tw) && std::strchr(name, '[') != nullptr);
}

// A listed entry carries the connection settings of the window that shows it: the low byte of
// connection_type, and encryption as 1 or 0.
void GiveLegacyBytes(TransferWindow* tw, CodedFFname& entry)
{
    entry.authentication = uint8_t(tw->connection_type & 0xff);
    entry.encrypt = tw->encrypt_traffic ? 1 : 0;
}

// The last component of a path: after "]" on VMS, else after the last
// "/" or "\", a trailing separator ignored.
std::string LastComponent(TransferWindow* source, std::string path, bool folder)
{
    if (IsVMS(source)) {
        const size_t bracket = path.rfind(']');
        std::string name = bracket == std::string::npos ? path : path.substr(bracket + 1);
        return folder ? GetTransferWindowGlue().VMSDirectoryName(name) : name;
    }
    // The size test leaves a lone "/" as it is, and one trailing separator at most is dropped.
    // "/pub/docs/" becomes "/pub/docs" and gives "docs"; "/" gives an empty name.
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The pointer must lie inside the twinds table before any of its fields is read. A null pointer
// fails the same range test, so callers need no check of their own.
bool IsOpenWindow(TransferWindow* tw)
{
    if (twinds == nullptr || tw < twinds || tw >= twinds + kTransferWindowCount) return false;
    return tw->window_id != 0 && tw->mAnnex && IsTransferWindowOpen(tw);
}

// A move from another window: the item leaves that window's listing.
void ClearDragSource(TransferWindow* tw)
{
    TransferWindow* source = tw->drag_source;
    if (!IsOpenWindow(source)) {
        tprintf("clear_drag_source -- tw not found\n");
        return;
    }
    const std::string name = LastComponent(source, tw->cur_name.name, tw->cur_name.code == FOLDER_FF_CODE);
    const int row = source->file_list ? source->file_list->FindByName(name, true) : -1;
    // Rows count from 1, so anything lower, including the -1 used when the source has no list,
    // means there is nothing to remove.
    if (row < 1) {
        tprintf("clear_drag_source %s not found\n", name.c_str());
        return;
    }
    GetTransferWindowGlue().RemoveListingEntry(source, row);
    GetTransferWindowGlue().UpdateItemCountText(source);
}

// On VMS a folder is listed by its directory file.
int ListedRowOf(TransferWindow* tw, const CodedFFname& item)
{
    if (!IsVMS(tw) || item.code != FOLDER_FF_CODE || !tw->file_list) return find_list_row(tw, item);
    return tw->file_list->FindByName(GetTransferWindowGlue().VMSDirectoryName(item.name), true);
}

// Three cases follow from where the item is listed. A listed item whose new name has a folder part
// loses its row; a listed item that stays gets its row replaced under the new name. An item that
// is not listed here came from elsewhere: it is taken out of the drag source's listing and, unless
// its new name has a folder part, inserted here.
void UpdateListingAfterRename(TransferWindow* tw)
{
    const int row = ListedRowOf(tw, tw->cur_name);
    const bool leftFolder = HasFolderPart(tw, tw->new_name);
    if (row > 0) {
        if (leftFolder) {
            GetTransferWindowGlue().RemoveListingEntry(tw, row);
            GetTransferWindowGlue().UpdateItemCountText(tw);
            return;
        }
        CodedFFname entry;
        tw->file_list->Get(row, entry);
        entry.SetName(tw->new_name);
        entry.kindindex = 0;
        GiveLegacyBytes(tw, entry);
        GetTransferWindowGlue().ReplaceListingEntry(tw, row, entry, true);
        return;
    }
    if (tw->drag_source != nullptr) ClearDragSource(tw);
    if (leftFolder) return;
    // The copy keeps whatever else the command's entry knew about the item; only the name, the
    // kind index and the connection bytes change.
    CodedFFname entry = tw->cur_name;
    entry.SetName(tw->new_name);
    entry.kindindex = 0;
    GiveLegacyBytes(tw, entry);
    insert_list_entry(tw, entry);
}

std::string RenameDescription(TransferWindow* tw, bool move)
{
    boost::format text(move ? LocalizedString("Ludra could not move \"%1%\" to \"%2%\"",
                                              "Move command failure description; %1% = old name, %2% = new name")
                            : LocalizedString("Ludra could not rename \"%1%\" to \"%2%\"",
                                              "Rename command failure description; %1% = old name, %2% = new name"));
    // With the error bits off, a translation with a missing or extra placeholder gives an
    // imperfect text instead of an exception in the middle of a rename.
    text.exceptions(boost::io::no_error_bits);
    return (text % tw->cur_name.name % tw->new_name).str();
}

bool StartsWith(const char* text, const char* prefix)
{
    return boost::algorithm::istarts_with(text, prefix);
}

}  // namespace

// The name list is flat: old name, new name, old name, new name. Each round removes entry 1 twice,
// and a pair whose paths are equal is skipped without asking the server. From a, b, c, c, d, e the
// first call takes a to b, the second passes over c and takes d to e, and the third returns false.
// A single leftover entry is ignored. When the result is false, cur_name may already hold the name
// of a skipped pair.
bool take_next_rename_pair(TransferWindow* tw, bool move)
{
    while (tw->namelist && tw->namelist->Count() >= 2) {
        CodedFFname second;
        tw->namelist->Remove(1, &tw->cur_name);
        tw->namelist->Remove(1, &second);
        if (PathsEqual(tw, tw->cur_name.name, second.name)) continue;
        SetTextField(tw->new_name, second.name);
        set_command_failure_description(tw, RenameDescription(tw, move));
        return true;
    }
    return false;
}

// Runs again from the top on each poll until the rename has an answer, so cur_name and new_name
// must not change while it is in progress. A DomainError tests true for an operation in progress
// as well as for a failure, which is why IsInProgress is asked first.
void step_renaming(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    ShowItem(tw);
    DomainError answer = check_name_for_server(tw, tw->cur_name.name);
    if (!answer) answer = check_name_for_server(tw, tw->new_name);
    if (!answer) answer = tw->protocol->ftp_rename(tw->cur_name.name, tw->new_name);
    if (answer.IsInProgress()) return;
    if (answer) {
        tw->drag_source = nullptr;
        FailItemStep(tw, "ftp_rename", answer);
        return;
    }
    tprintf("ftp_rename(%s, %s)\n", tw->cur_name.name, tw->new_name);
    // This and the listing update both need the old name in cur_name, so they come before
    // take_next_rename_pair overwrites it.
    GetTransferWindowGlue().RemoveRecentFolder(
        tw->hostname, tw->username, GetTransferWindowGlue().JoinSubfolderPath(tw, tw->work_dir, tw->cur_name.name));
    UpdateListingAfterRename(tw);
    if (take_next_rename_pair(tw, tw->ludra_state == MOVING_FILE)) return;  // the next poll renames it
    // Cleared only after the last pair or on a failure, because later pairs of the same move still
    // need the source window.
    tw->drag_source = nullptr;
    go_idle(tw, true);
    run_success_continuation(tw);
}

void step_making_dir(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    ShowItem(tw);
    int32_t mode = 0;
    DomainError answer = check_name_for_server(tw, tw->cur_name.name);
    if (!answer) answer = tw->protocol->ftp_mkdir(tw->cur_name.name, &mode);
    // A value below kCodedPermissionsValid, such as the initial 0, carries no permissions and
    // leaves the entry's own untouched.
    if (uint32_t(mode) >= kCodedPermissionsValid) tw->cur_name.permissions = uint32_t(mode);
    if (answer.IsInProgress()) return;
    if (answer) {
        FailItemStep(tw, "ftp_mkdir", answer);
        return;
    }
    TransferWindowGlue& glue = GetTransferWindowGlue();
    const std::string name = tw->cur_name.name;
    const bool accepts = glue.ServerAcceptsUnixPaths(tw);
    const size_t slash = name.find('/');
    // Only a folder made directly in the current one may join the listing. Where Unix paths are
    // accepted, "a/b" has text after its first slash and lies elsewhere, while "docs/" ends at its
    // slash and belongs here.
    const bool elsewhere = (glue.ServerUsesUnixPaths(tw) && name.find("../") != std::string::npos) ||
                           (accepts && slash != std::string::npos && slash + 1 < name.size());
    if (!elsewhere) {
        // A reference, so cur_name itself is filled in as a complete folder entry. The trailing
        // slash is cut from the separate copy that goes into the listing, and cur_name keeps the
        // name as it was sent.
        CodedFFname& made = tw->cur_name;
        made.code = FOLDER_FF_CODE;
        made.ldate = CurrentMacSeconds();
        made.size = -1;
        made.ownerindex = 0;
        made.groupindex = 0;
        made.kindindex = 0;
        GiveLegacyBytes(tw, made);
        CodedFFname listed = made;
        const size_t length = std::strlen(listed.name);
        if (accepts && length > 1 && listed.name[length - 1] == '/') listed.name[length - 1] = '\0';
        insert_list_entry(tw, listed);
        glue.SelectListingEntryNamed(tw, listed.name);
    }
    go_idle(tw, true);
}

void step_quote_cmd(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    const char* text = tw->cur_name.name;
    // Commands that may move the server or change the folder make the
    // window read its folder and listing again.
    const bool quiet = StartsWith(text, "HELP") || StartsWith(text, "SITE") || StartsWith(text, "QUIT");
    // The flag is cleared before the command is sent, so it stays cleared even if the server
    // refuses. SITE CHMOD is singled out from the other SITE commands because it changes
    // permissions that the listing shows.
    if (!quiet || StartsWith(text, "SITE CHMOD")) tw->work_dir_valid = false;
    if (StartsWith(text, "USER ")) tw->info_valid = false;
    // The window is disconnected whether the server accepts QUIT or not, so commands still waiting
    // in the name list are not sent.
    if (StartsWith(text, "QUIT")) {
        const DomainError answer = tw->protocol->ftp_quit();
        if (answer.IsInProgress()) return;
        if (!answer) {
            GetCommandSteps().resume_apple_event(tw, kDomainErrorNone);
        } else {
            command_done(tw, answer, server_message(tw).c_str(), false, false);
            log_step_failure("ftp_quit", answer, tw->ludra_state);
        }
        disconnect_window(tw, false, false, false);
        return;
    }
    DomainError answer = check_name_for_server(tw, text);
    char reply[kReplySize] = {};
    if (!answer) answer = tw->protocol->ftp_cmd(text, reply);
    if (answer.IsInProgress()) return;
    if (answer) {
        FailItemStep(tw, "ftp_cmd/ftp_user", answer);
        return;
    }
    CodedFFname next;
    // The state is left as it is, so the next poll enters this step again with the new text. The
    // command becomes idle only when the list is empty.
    if (tw->namelist && tw->namelist->Remove(1, &next)) {
        tw->cur_name.SetName(next.name);  // the next poll sends it
        return;
    }
    go_idle(tw, false);
}

// Gathers the paths found by the server's search in namelist over as many polls as it takes, then
// opens them together as an untitled shortcut list. On a failure no list is opened.
void step_site_index(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    const uint32_t deadline = EngineTickCount() + kSearchStepTicks;
    DomainError answer;
    for (;;) {
        char* found = nullptr;  // the engine's own text, valid until its next call
        answer = tw->protocol->ftp_index(tw->cur_name.name, &found);
        const bool named = found != nullptr && found[0] != '\0';
        if ((!answer || answer.IsInProgress()) && named) {
            if (!tw->namelist) tw->namelist = std::make_shared<CodedFFnameList>();
            // The strict comparison leaves room for the terminating null; a shortened path would
            // name another item.
            if (std::strlen(found) < kCodedNameSize) {
                CodedFFname item;
                item.SetName(found);
                tw->namelist->Append(item);
            } else {
                tprintf("ftp_index: a found path longer than %zu bytes is left out\n", kCodedNameSize - 1);
            }
        }
        // The loop ends when the search is over, when a call brought no name, or when the time is
        // used up. The signed difference survives a wrap of the tick counter: started 8 ticks
        // before the wrap, the deadline is 7, and 2 ticks later the difference is -13, still
        // before the deadline.
        if (!answer.IsInProgress() || !named || int32_t(EngineTickCount() - deadline) >= 0) break;
    }
    if (answer.IsInProgress()) return;
    if (answer) {
        FailItemStep(tw, "ftp_index", answer);
        return;
    }
    std::string title = std::string(tw->hostname) + ":" + tw->cur_name.name;
    if (title.size() > kShortcutListTitleSize) title.resize(kShortcutListTitleSize);
    std::vector<std::string> paths;
    CodedFFname item;
    // Entries count from 1 and Get returns false past the last one, which ends the loop. A search
    // that found nothing opens an empty list.
    for (int index = 1; tw->namelist && tw->namelist->Get(index, item); ++index) paths.emplace_back(item.name);
    GetTransferWindowGlue().OpenUntitledShortcutList(tw, title, paths);
    go_idle(tw, true);
}

void step_setting_perms(TransferWindow* tw)
{
    if (!tw->protocol) {
        disconnect_window(tw, false, false, false);
        return;
    }
    ShowItem(tw);
    // Keeps the twelve bits of a Unix mode: read, write and execute for owner, group and others,
    // plus setuid, setgid and sticky. Octal 100755 becomes 0755.
    const int32_t wanted = int32_t(tw->cur_name.permissions & 0xFFF);
    DomainError answer = check_name_for_server(tw, tw->cur_name.name);
    if (!answer) answer = tw->protocol->ftp_chmod(tw->cur_name.name, wanted);
    if (answer.IsInProgress()) return;
    if (answer) {
        FailItemStep(tw, "ftp_cmd/ftp_user", answer);
        return;
    }
    if (tw->file_list_valid) {
        const int row = find_list_row(tw, tw->cur_name);
        CodedFFname listed;
        // A positive row also proves that file_list exists, since find_list_row gives -1 without
        // one.
        if (row > 0 && tw->file_list->Get(row, listed)) {
            listed.permissions = uint32_t(wanted) | kCodedPermissionsValid;
            GetTransferWindowGlue().ReplaceListingEntry(tw, row, listed, true);
        }
    }
    // The whole entry moves into cur_name, permissions included, so each item is set to the mode
    // it brought along.
    if (tw->namelist && tw->namelist->Remove(1, &tw->cur_name)) return;  // the next poll sets it
    go_idle(tw, false);
    // Reached only after the last item succeeded; a failure leaves earlier through FailItemStep
    // and does not run the continuation.
    run_success_continuation(tw);
}
