/*
 * Lets tests drive the transfer window engine without a screen, a server or real time: fakes take
 * the place of its services and write the calls they get as text to one shared log.
 * InstallEngineFakes comes first and empties the log; OpenTestWindow then claims a window slot and
 * ConnectTestWindow gives it a scripted protocol. A test sets the protocol's answers, moves time
 * with Advance, which also runs pending run loop work, and answers sheets with AnswerOK or
 * AnswerCancel. It then reads from EngineCalls what the engine did, in order.
 */
#include "support/engine/engine_fakes.h"

#include "support/headless_services.h"

#include "core/error.h"
#include "engine/services/window_access_services.h"
#include "engine/window/disconnect.h"
#include "engine/window/poll_step.h"
#include "engine/window/sleep_prevention.h"
#include "engine/window/window_states.h"
#include "model/remote_item_spec.h"
#include "platform/run_loop.h"

#include <algorithm>
#include <memory>

namespace test_support {
namespace {

void Record(const std::string& call)
{
    EngineCalls().push_back(call);
}

std::string Code(DomainError error)
{
    return std::to_string(error.GetCode());
}

}  // namespace

// One log for all fakes, so the order of calls across different services can be checked. It is
// handed out by reference and outlives the fakes; it starts empty only because InstallEngineFakes
// clears it.
std::vector<std::string>& EngineCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Returns copies in call order, which stay as they are when the log grows or is cleared. The match
// is on the start of the text, so "AskPassword" finds both AskPasswordForCurrentServer and
// AskPasswordSheet.
std::vector<std::string> EngineCallsStartingWith(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : EngineCalls()) {
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
}

// Only notes when the timer is due. Even one of 0 ticks waits for the next Advance.
EngineClock::TimerId FakeEngineClock::StartTimer(uint32_t ticks, std::function<void()> callback)
{
    const TimerId id = mNextId++;
    mTimers[id] = Timer{mNow + ticks, std::move(callback)};
    return id;
}

// An unknown or already fired timer is no error: erasing a missing key does nothing.
void FakeEngineClock::CancelTimer(TimerId timer)
{
    mTimers.erase(timer);
}

// Fires timers one by one at their own times instead of jumping to the end. From 100 with timers
// due at 110 and 130, Advance(20) fires the first at 110; if its callback starts one of 5 ticks,
// that fires at 115 in the same call. The clock then ends at 120 and the timer for 130 still
// waits.
void FakeEngineClock::Advance(uint32_t ticks)
{
    const uint32_t target = mNow + ticks;
    for (;;) {
        // The earliest timer due by the target; ties fire in start order.
        auto next = mTimers.end();
        for (auto it = mTimers.begin(); it != mTimers.end(); ++it) {
            // The signed difference keeps the order right when the tick count wraps: a timer due
            // at 5 with a target of 0xFFFFFFF0 gives 21, so it is still to come although 5 is the
            // smaller number. This holds for times less than 2^31 ticks apart.
            if (int32_t(it->second.due - target) > 0) continue;
            if (next == mTimers.end() || int32_t(it->second.due - next->second.due) < 0) next = it;
        }
        if (next == mTimers.end()) break;
        // The clock stands at the timer's own time while its callback runs, so a timer started
        // there counts from that moment. An overdue timer does not turn the clock back.
        if (int32_t(next->second.due - mNow) > 0) mNow = next->second.due;
        // The callback is taken out and the timer erased before the call, because the callback may
        // itself start or cancel timers. The search then begins anew, as no iterator is kept
        // across the call.
        std::function<void()> callback = std::move(next->second.callback);
        mTimers.erase(next);
        callback();
        // Work the callback posted runs before the next timer is chosen, since it too may change
        // the timers.
        RunPendingWork();
    }
    mNow = target;
    // Reached even when no timer was due, so Advance(0) also runs pending work.
    RunPendingWork();
}

void RecordingGlue::SetTransferWindowTitle(TransferWindow*, const std::string& title)
{
    Record("SetTransferWindowTitle " + title);
}
void RecordingGlue::UpdateTransferWindowTitle(TransferWindow*)
{
    Record("UpdateTransferWindowTitle");
}
void RecordingGlue::SetTransferWindowEdited(TransferWindow*, bool edited)
{
    Record(std::string("SetTransferWindowEdited ") + (edited ? "1" : "0"));
}
void RecordingGlue::UpdateToolbarAndButtons(TransferWindow*)
{
    Record("UpdateToolbarAndButtons");
}
void RecordingGlue::SetSecurityIcon(TransferWindow*, const IProtocol&, uint32_t, uint32_t)
{
    Record("SetSecurityIcon");
}
void RecordingGlue::UpdateBusyCursor(TransferWindow*)
{
    Record("UpdateBusyCursor");
}
void RecordingGlue::ForgetCachedFileList(const std::string&, const std::string&, const std::string& path)
{
    Record("ForgetCachedFileList " + path);
}
// Not logged. A hook set by the test takes over completely; without one, the real queue handling
// runs.
void RecordingGlue::RunNextQueuedCommand(TransferWindow* tw)
{
    if (onRunNextQueuedCommand) {
        onRunNextQueuedCommand(tw);
    } else {
        TransferWindowGlue::RunNextQueuedCommand(tw);
    }
}
// Logs the call and still clears the queue for real, so later steps see the state they expect.
void RecordingGlue::ClearQueuedCommands(TransferWindow* tw)
{
    Record("ClearQueuedCommands");
    TransferWindowGlue::ClearQueuedCommands(tw);
}
void RecordingGlue::ConfirmAlertSheet(TransferWindow*, const std::string& message,
                                      const std::optional<std::string>& explanation, const std::string& okTitle,
                                      const std::optional<std::string>& cancelTitle, const std::string& helpAnchor,
                                      std::function<void()> ok, std::function<void()> cancel)
{
    Record("ConfirmAlertSheet " + message + " [" + okTitle + "/" + cancelTitle.value_or("") + "] " + helpAnchor);
    // This sheet has no text field, so its ok callback is wrapped to fit the common form and the
    // text given to AnswerOK is dropped. A newly opened sheet replaces the one before it without
    // running that one's callbacks.
    openSheet = OpenSheet{message, explanation, [ok](const std::string&) { if (ok) ok(); }, std::move(cancel)};
}
void RecordingGlue::AskPasswordForCurrentServer(TransferWindow*, const std::string& url, const std::string& prompt,
                                                const std::string& initial, bool encrypted, bool keychainOffer,
                                                std::function<void(const std::string&)> ok,
                                                std::function<void()> cancel)
{
    Record("AskPasswordForCurrentServer " + url + " " + prompt + " [" + initial + "]" +
           (encrypted ? " encrypted" : "") + (keychainOffer ? " keychain" : ""));
    openSheet = OpenSheet{prompt, std::nullopt, std::move(ok), std::move(cancel)};
}
void RecordingGlue::AskTextSheet(TransferWindow*, const std::string& prompt, const std::string& initial,
                                 std::function<void(const std::string&)> ok, std::function<void()> cancel)
{
    Record("AskTextSheet " + prompt + " [" + initial + "]");
    openSheet = OpenSheet{prompt, std::nullopt, std::move(ok), std::move(cancel)};
}
// Does nothing when no sheet is open. The sheet is taken out and openSheet emptied before the
// callback runs, because the callback may open the next sheet, which a later reset would throw
// away. The reset is needed since a moved-from optional still counts as filled.
void RecordingGlue::AnswerOK(const std::string& text)
{
    auto sheet = std::move(openSheet);
    openSheet.reset();
    if (sheet && sheet->ok) sheet->ok(text);
}
void RecordingGlue::AnswerCancel()
{
    auto sheet = std::move(openSheet);
    openSheet.reset();
    if (sheet && sheet->cancel) sheet->cancel();
}
// Only logged: it brings no callbacks and sets no openSheet, so AnswerOK has nothing to answer
// here.
void RecordingGlue::AskPasswordSheet(TransferWindow*, const std::string& url, const std::string&,
                                     const std::string& initial, bool encrypted, bool keychainOffer)
{
    Record("AskPasswordSheet " + url + " [" + initial + "]" + (encrypted ? " encrypted" : "") +
           (keychainOffer ? " keychain" : ""));
}
void RecordingGlue::ShowCertificateTrustSheet(TransferWindow*, DomainError error, const std::vector<std::string>&)
{
    Record("ShowCertificateTrustSheet " + Code(error));
}
void RecordingGlue::ReportCommandError(TransferWindow*, int32_t status, const std::string&)
{
    Record("ReportCommandError " + std::to_string(status));
}
void RecordingGlue::EndTransferWindowSheet(TransferWindow*)
{
    Record("EndTransferWindowSheet");
}
void RecordingGlue::CloseTransferWindow(TransferWindow*)
{
    Record("CloseTransferWindow");
}
void RecordingGlue::TerminateApplication() { Record("TerminateApplication"); }
// Must be called while an exception is being handled, as the bare throw raises that exception
// again to sort it by type; outside a handler it would end the program. An exception that matches
// neither type goes on to the caller.
void RecordingGlue::HandleWindowException(TransferWindow*)
{
    try {
        throw;
    } catch (const TransferWindowError& error) {
        Record("ErrorSheet " + Code(error.error) + " " + error.message + (error.offerNewConnection ? " reconnect" : ""));
    } catch (const std::exception& error) {
        Record(std::string("WindowException ") + error.what());
    }
}
void RecordingGlue::TransferStatusSetState(TransferStatusEntry*, int state)
{
    Record("TransferStatusUI::SetState " + std::to_string(state));
}
void RecordingGlue::TransferStatusEndFileXfer(TransferStatusEntry*, DomainError result)
{
    Record("TransferStatusUI::EndFileXfer " + Code(result));
}
void RecordingGlue::TransferStatusEndTransfer(TransferStatusEntry*, DomainError result)
{
    Record("TransferStatusUI::EndTransfer " + Code(result));
}
void RecordingGlue::ReloadFileList(TransferWindow*)
{
    Record("ReloadFileList");
}
// The count logged is that of the entries passed in, before the real merge adds them to the
// window.
void RecordingGlue::MergeListingEntries(TransferWindow* tw, const CodedFFnameList& list)
{
    Record("MergeListingEntries " + std::to_string(list.Count()));
    TransferWindowGlue::MergeListingEntries(tw, list);
}
void RecordingGlue::SelectListingEntryNamed(TransferWindow*, const std::string& name)
{
    Record("SelectListingEntryNamed " + name);
}
void RecordingGlue::AddRecentFolder(const std::string&, const std::string&, const std::string& path)
{
    Record("AddRecentFolder " + path);
}
void RecordingGlue::RemoveRecentFolder(const std::string&, const std::string&, const std::string& path)
{
    Record("RemoveRecentFolder " + path);
}
void RecordingGlue::OpenUntitledShortcutList(TransferWindow*, const std::string& title,
                                             const std::vector<std::string>& paths)
{
    std::string call = "OpenUntitledShortcutList " + title;
    for (const std::string& path : paths) call += " " + path;
    Record(call);
}
void RecordingGlue::ShowGetByNameSheet(TransferWindow*)
{
    Record("ShowGetByNameSheet");
}
// This form puts its callback in textAnswer and not in openSheet, so a test calls textAnswer
// directly; AnswerOK does not reach it.
void RecordingGlue::AskTextSheet(TransferWindow*, const std::string& prompt, const std::string&,
                                 std::function<void(const std::string&)> answer)
{
    Record("AskTextSheet " + prompt);
    textAnswer = std::move(answer);
}
void RecordingGlue::ShowEnterLongNameSheetForCommand(const std::string& prompt,
                                                     std::function<bool(const std::string&)> accept)
{
    Record("ShowEnterLongNameSheetForCommand " + prompt);
    // The wrapper drops the bool that accept returns, so a test has to judge by other effects
    // whether the name was taken.
    textAnswer = [accept = std::move(accept)](const std::string& text) { accept(text); };
}
// The confirming callback waits in confirmAction, apart from openSheet. Nothing is kept for a
// refusal, which a test plays by not calling it.
void RecordingGlue::ConfirmAlertSheet(TransferWindow*, const std::string& message, const std::string&,
                                      const std::string&, std::function<void()> confirmed)
{
    Record("ConfirmAlertSheet " + message);
    confirmAction = std::move(confirmed);
}
// The set hands out the rows in ascending order, and so come the items. Rows without an entry are
// left out, and a window without a file list gives an empty result.
std::vector<CodedFFname> RecordingGlue::ItemsListForIndexes(TransferWindow* tw, const std::set<int>& rows)
{
    std::vector<CodedFFname> items;
    CodedFFname entry;
    for (int row : rows)
        if (tw->file_list && tw->file_list->Get(row, entry)) items.push_back(entry);
    return items;
}
void RecordingGlue::PostTopLevelDownloadNotification(TransferWindow*, const std::string& source,
                                                     const std::string& destination, std::optional<DomainError> error)
{
    Record("TopLevelDownloadNotification " + source + " " + destination + (error ? " error " + Code(*error) : ""));
}

void RecordingMirrorWindow::MirrorWindowStateChanged(TransferWindow*)
{
    Record("MirrorWindowStateChanged");
}
// The answer is whatever the test has put in resumable; no record is written.
bool RecordingTransferData::UpdateResumeRecord(TransferWindow*, bool)
{
    Record("UpdateResumeRecord");
    return resumable;
}

namespace {
std::string MirrorAddress(const ItemAccessSpecConstPtr& location)
{
    return location ? location->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, true, false) : "-";
}
// Gives the three ways of opening a mirror window one log format: left side, right side,
// direction, then " strays" if set. A side that is not given appears as "-".
void RecordMirrorWindow(const std::string& left, const ItemAccessSpecConstPtr& right, bool upload, bool strays)
{
    Record("ShowMirrorWindow " + left + " " + MirrorAddress(right) + (upload ? " upload" : " download") +
           (strays ? " strays" : ""));
}
}  // namespace
void RecordingMirrorWindow::ShowMirrorWindowWithFolder(ItemAccessSpecConstPtr location, bool upload,
                                                       bool deleteStrays, const std::filesystem::path& folder)
{
    RecordMirrorWindow(folder.string(), location, upload, deleteStrays);
}
void RecordingMirrorWindow::ShowMirrorWindowWithAccessSpec(ItemAccessSpecConstPtr location, bool upload,
                                                           bool deleteStrays)
{
    RecordMirrorWindow("-", location, upload, deleteStrays);
}
// Here leftToRight takes the place of the upload flag, so a mirror from left to right is logged as
// " upload".
void RecordingMirrorWindow::ShowMirrorWindowWithAccessSpecs(ItemAccessSpecConstPtr left,
                                                            ItemAccessSpecConstPtr right, bool leftToRight,
                                                            bool deleteStrays)
{
    RecordMirrorWindow(MirrorAddress(left), right, leftToRight, deleteStrays);
}

void RecordingTransferData::finish_download(TransferWindow*, bool abort)
{
    Record(std::string("finish_download ") + (abort ? "abort" : "keep"));
}
void RecordingTransferData::close_upload(TransferWindow*)
{
    Record("close_upload");
}
// Returns 0 at once and moves no data; only the local file's path is logged.
int16_t RecordingTransferData::begin_upload(const BeginUploadArgs& args)
{
    Record("begin_upload " + args.local_file.string());
    return 0;
}

void RecordingCommandSteps::do_poll_connect_error(TransferWindow*, DomainError error)
{
    Record("do_poll_connect_error " + Code(error));
}
void RecordingCommandSteps::schedule_reconnect(TransferWindow*)
{
    Record("schedule_reconnect");
}
void RecordingCommandSteps::resume_apple_event(TransferWindow*, DomainError error)
{
    Record("resume_apple_event " + Code(error));
}
void RecordingCommandSteps::end_recursive_operation(TransferWindow*, DomainError error)
{
    Record("end_recursive_operation " + Code(error));
}
void RecordingCommandSteps::new_connection_window(TransferWindow*, DomainError error)
{
    Record("new_connection_window " + Code(error));
}

void RecordingIdleInhibitor::Acquire()
{
    Record("IdleInhibitor::Acquire");
}
void RecordingIdleInhibitor::Release()
{
    Record("IdleInhibitor::Release");
}

// Record is local to this file, so this member lets code elsewhere write to the same log.
void ScriptedProtocol::RecordCall(const std::string& operation)
{
    Record(operation);
}

// Picks the answer in a fixed order: the next one queued for the operation, else its standing
// answer, else a default DomainError. With "in progress" queued once and an error standing, the
// first call says "in progress" and every later one gives the error.
DomainError ScriptedProtocol::Answer(const std::string& operation, const std::string& argument)
{
    Record(argument.empty() ? operation : operation + " " + argument);
    DomainError answer;
    auto& queue = queued[operation];
    if (!queue.empty()) {
        answer = queue.front();
        queue.pop_front();
    } else if (auto found = answers.find(operation); found != answers.end()) {
        answer = found->second;
    }
    if (answer.IsInProgress() && cancelWakeWhileWaiting) CancelWake();
    return answer;
}

// Cuts the folder to fit and ends it with a zero: "/home/tester" in a buffer of 8 becomes
// "/home/t". On an error the buffer stays untouched, and the check for size 0 keeps size - 1 from
// wrapping.
DomainError ScriptedProtocol::ftp_pwd(char* folder, size_t size)
{
    const DomainError answer = Answer("ftp_pwd");
    if (!answer && size > 0) {
        const size_t length = std::min(workingFolder.size(), size - 1);
        workingFolder.copy(folder, length);
        folder[length] = '\0';
    }
    return answer;
}

// Hands out the listing in batches, with mListed as the place reached. Five entries with a batch
// of 2 arrive as 2, 2 and 1, the first two calls saying "in progress"; then mListed returns to 0
// for the next listing. A batch of 0 gives all at once, and a scripted error or "in progress" adds
// nothing.
DomainError ScriptedProtocol::ftp_list(CodedFFnameList* list)
{
    DomainError answer = Answer("ftp_list");
    if (answer.IsInProgress() || answer) return answer;
    const size_t end = listingBatch == 0 ? listing.size() : std::min(listing.size(), mListed + listingBatch);
    for (; mListed < end; ++mListed) list->Append(listing[mListed]);
    if (mListed < listing.size()) return kDomainErrorInProgress;
    mListed = 0;
    return answer;
}

// Two found items take three successful calls, the last with an empty name. The pointer handed out
// belongs to mFoundText: the next call changes it, and the caller must not free it.
DomainError ScriptedProtocol::ftp_index(const char* text, char** found_item)
{
    const DomainError answer = Answer("ftp_index", text);
    if (answer) return answer;
    // Each found item comes with "in progress"; the end is an empty name.
    mFoundText = mFound < found.size() ? found[mFound++] : std::string();
    *found_item = mFoundText.data();
    if (!mFoundText.empty()) return kDomainErrorInProgress;
    mFound = 0;
    return answer;
}

DomainError ScriptedProtocol::ftp_connection_lost(bool* lost)
{
    const DomainError answer = Answer("ftp_connection_lost");
    *lost = connectionLost;
    return answer;
}
// Leaves no line in the log, unlike the calls around it.
bool ScriptedProtocol::ftp_connected()
{
    return connected;
}
DomainError ScriptedProtocol::ftp_tickle()
{
    return Answer("ftp_tickle");
}
DomainError ScriptedProtocol::ftp_abort()
{
    return Answer("ftp_abort");
}
DomainError ScriptedProtocol::ftp_quit()
{
    return Answer("ftp_quit");
}
DomainError ScriptedProtocol::ftp_reset()
{
    Record("ftp_reset");
    return {};
}
std::string ScriptedProtocol::ftp_open_failure_text(const char* host)
{
    return "Could not open " + std::string(host);
}

// The plain pointers are taken while the unique_ptrs still own the fakes, because ownership moves
// to the engine right after. They serve only until UninstallEngineFakes or another install.
EngineFakes InstallEngineFakes()
{
    EngineFakes fakes;
    InstallHeadlessServices();
    auto glue = std::make_unique<RecordingGlue>();
    auto mirror = std::make_unique<RecordingMirrorWindow>();
    auto data = std::make_unique<RecordingTransferData>();
    auto steps = std::make_unique<RecordingCommandSteps>();
    auto clock = std::make_unique<FakeEngineClock>();
    fakes = {glue.get(), mirror.get(), data.get(), steps.get(), clock.get()};
    InstallTransferWindowGlue(std::move(glue));
    InstallMirrorWindowServices(std::move(mirror));
    InstallTransferDataServices(std::move(data));
    InstallCommandSteps(std::move(steps));
    InstallEngineClock(std::move(clock));
    InstallIdleInhibitor(std::make_unique<RecordingIdleInhibitor>());
    InstallEngineTransferWindowServices();
    AllocateTransferWindows();
    // Comes last, so that calls made during the setup do not show up in a test's log.
    EngineCalls().clear();
    return fakes;
}

void UninstallEngineFakes()
{
    InstallTransferWindowGlue(nullptr);
    InstallMirrorWindowServices(nullptr);
    InstallTransferDataServices(nullptr);
    InstallCommandSteps(nullptr);
    InstallEngineClock(nullptr);
    // The inhibitor is replaced by a fresh recording one and not by null, so one is still in place
    // afterwards.
    InstallIdleInhibitor(std::make_unique<RecordingIdleInhibitor>());
}

// A slot counts as free while it has no annex, so giving it one is what claims it. Returns null
// when all slots are taken.
TransferWindow* OpenTestWindow()
{
    AllocateTransferWindows();
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        TransferWindow* tw = &twinds[slot];
        if (tw->mAnnex) continue;
        ReconstructTransferWindow(tw);
        tw->mAnnex = std::make_unique<TransferWindowAnnex>();
        tw->file_list = std::make_shared<CodedFFnameList>();
        tw->namelist = std::make_shared<CodedFFnameList>();
        tw->window_open = true;
        return tw;
    }
    return nullptr;
}

// A second close does nothing, as window_open is already false. The window is disconnected while
// its annex still exists; dropping the annex then frees the slot for OpenTestWindow.
void CloseTestWindow(TransferWindow* tw)
{
    if (!tw->window_open) return;
    tw->window_open = false;
    tw->window_id = 0;
    disconnect_window(tw, false, false, false);
    tw->mAnnex.reset();
    remove_power_registration(tw);
    ReconstructTransferWindow(tw);
}

// Goes through no login: the fields are set as they would stand after one, and the state becomes
// IDLE only when they are all filled in. The window owns the protocol, so the returned pointer is
// good only as long as the window keeps it.
ScriptedProtocol* ConnectTestWindow(TransferWindow* tw)
{
    auto protocol = std::make_unique<ScriptedProtocol>();
    ScriptedProtocol* scripted = protocol.get();
    tw->protocol = std::move(protocol);
    set_protocol_callbacks(tw);
    SetTextField(tw->hostname, "127.0.0.1");
    SetTextField(tw->username, "tester");
    SetTextField(tw->work_dir, "/home/tester");
    SetTextField(tw->list_dir, "/home/tester");
    tw->info_valid = true;
    tw->work_dir_valid = true;
    tw->file_list_valid = true;
    set_state(tw, WindowState::IDLE);
    return scripted;
}

// Returns the number of passes that found work, not the number of work items. A result of 200
// means that the limit was reached and work may still be waiting.
int RunPendingWork()
{
    // A window that keeps polling itself would never let this end.
    constexpr int kMostPasses = 200;
    int passes = 0;
    while (passes < kMostPasses && platform::RunLoop::Main().dispatchPending() > 0) ++passes;
    return passes;
}

}  // namespace test_support
