// Recording stand-ins for what the transfer engine asks of the libraries
// above it (window glue, mirror window, transfer data, the command steps),
// a clock that tests move by hand, a recording idle lock and a protocol
// engine whose answers a test scripts. Install() puts them all in place;
// every call lands in one log, in call order.
#pragma once

#include "engine/commands/command_steps.h"
#include "engine/window/engine_clock.h"
#include "engine/services/mirror_window_services.h"
#include "engine/services/transfer_data_services.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "platform/idle_inhibitor.h"
#include "protocol/gftp.h"

#include <deque>
#include <optional>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace test_support {

// Every recorded call, as "<operation>" or "<operation> <argument>".
std::vector<std::string>& EngineCalls();
// The recorded calls whose text starts with `prefix`.
std::vector<std::string> EngineCallsStartingWith(const std::string& prefix);

class FakeEngineClock : public EngineClock {
public:
    uint32_t Ticks() override { return mNow; }
    TimerId StartTimer(uint32_t ticks, std::function<void()> callback) override;
    void CancelTimer(TimerId timer) override;
    // Moves time on by `ticks`, firing due timers in order at their times.
    void Advance(uint32_t ticks);
    void Set(uint32_t now) { mNow = now; }
    size_t PendingTimers() const { return mTimers.size(); }

private:
    struct Timer {
        uint32_t due;
        std::function<void()> callback;
    };
    uint32_t mNow = 1000;
    TimerId mNextId = 1;
    std::map<TimerId, Timer> mTimers;
};

class RecordingGlue : public TransferWindowGlue {
public:
    void SetTransferWindowTitle(TransferWindow*, const std::string& title) override;
    void UpdateTransferWindowTitle(TransferWindow*) override;
    void SetTransferWindowEdited(TransferWindow*, bool edited) override;
    void UpdateToolbarAndButtons(TransferWindow*) override;
    void SetSecurityIcon(TransferWindow*, const IProtocol&, uint32_t, uint32_t) override;
    void UpdateBusyCursor(TransferWindow*) override;
    void ForgetCachedFileList(const std::string&, const std::string&, const std::string& path) override;
    void RunNextQueuedCommand(TransferWindow* tw) override;
    void ClearQueuedCommands(TransferWindow*) override;
    // The engine's own queue runs beneath the recording unless a test
    // scripts the answers.
    bool HasQueuedCommands(TransferWindow* tw) override
    {
        return queuedCommands || TransferWindowGlue::HasQueuedCommands(tw);
    }
    void AskPasswordSheet(TransferWindow*, const std::string& url, const std::string&, const std::string& initial,
                          bool encrypted, bool keychainOffer) override;
    void ShowCertificateTrustSheet(TransferWindow*, DomainError error, const std::vector<std::string>&) override;
    void ReportCommandError(TransferWindow*, int32_t status, const std::string&) override;
    void EndTransferWindowSheet(TransferWindow*) override;
    void CloseTransferWindow(TransferWindow*) override;
    void HandleWindowException(TransferWindow*) override;
    void TransferStatusSetState(TransferStatusEntry*, int state) override;
    void TransferStatusEndFileXfer(TransferStatusEntry*, DomainError) override;
    void TransferStatusEndTransfer(TransferStatusEntry*, DomainError result) override;
    void ReloadFileList(TransferWindow*) override;
    void MergeListingEntries(TransferWindow* tw, const CodedFFnameList& list) override;
    void SelectListingEntryNamed(TransferWindow*, const std::string& name) override;
    void AddRecentFolder(const std::string&, const std::string&, const std::string& path) override;
    void RemoveRecentFolder(const std::string&, const std::string&, const std::string& path) override;
    void OpenUntitledShortcutList(TransferWindow*, const std::string& title,
                                  const std::vector<std::string>& paths) override;
    void ShowGetByNameSheet(TransferWindow*) override;
    void AskTextSheet(TransferWindow*, const std::string& prompt, const std::string&,
                      std::function<void(const std::string&)> answer) override;
    void ShowEnterLongNameSheetForCommand(const std::string& prompt,
                                          std::function<bool(const std::string&)> accept) override;
    void ConfirmAlertSheet(TransferWindow*, const std::string& message, const std::string&, const std::string&,
                           std::function<void()> confirmed) override;
    // The selection is selectedRows of the window's file_list.
    std::set<int> SelectedRows(TransferWindow*) override { return selectedRows; }
    std::vector<CodedFFname> SelectedItemsList(TransferWindow* tw) override
    {
        return ItemsListForIndexes(tw, selectedRows);
    }
    std::vector<CodedFFname> ItemsListForIndexes(TransferWindow* tw, const std::set<int>& rows) override;
    std::set<int> selectedRows;
    // The answer continuations of the last text sheet and confirmation.
    std::function<void(const std::string&)> textAnswer;
    std::function<void()> confirmAction;
    void PostTopLevelDownloadNotification(TransferWindow*, const std::string& source, const std::string& destination,
                                          std::optional<DomainError> error) override;

    void ConfirmAlertSheet(TransferWindow*, const std::string& message, const std::optional<std::string>& explanation,
                           const std::string& okTitle, const std::optional<std::string>& cancelTitle,
                           const std::string& helpAnchor, std::function<void()> ok,
                           std::function<void()> cancel) override;
    void AskPasswordForCurrentServer(TransferWindow*, const std::string& url, const std::string& prompt,
                                     const std::string& initial, bool encrypted, bool keychainOffer,
                                     std::function<void(const std::string&)> ok,
                                     std::function<void()> cancel) override;
    void AskTextSheet(TransferWindow*, const std::string& prompt, const std::string& initial,
                      std::function<void(const std::string&)> ok, std::function<void()> cancel) override;

    // The last sheet with continuations of its own, kept until a test
    // answers it: OK (with a text for the password and text sheets) or
    // Cancel. Answering forgets the sheet.
    struct OpenSheet {
        std::string message;  // the alert's message or the prompt
        std::optional<std::string> explanation;
        std::function<void(const std::string&)> ok;
        std::function<void()> cancel;
    };
    std::optional<OpenSheet> openSheet;
    void AnswerOK(const std::string& text = std::string());
    void AnswerCancel();

    // Quitting after an upload: the request is recorded; quitting needs the
    // user only when a test says so.
    bool QuitRequiresInteraction() override { return quitNeedsInteraction; }
    void TerminateApplication() override;
    bool quitNeedsInteraction = false;

    bool queuedCommands = false;
    // Runs inside RunNextQueuedCommand, so a test can act inside a step.
    std::function<void(TransferWindow*)> onRunNextQueuedCommand;
};

class RecordingMirrorWindow : public MirrorWindowServices {
public:
    void MirrorWindowStateChanged(TransferWindow*) override;
    // Recorded as "ShowMirrorWindow <left or folder> <right> upload|download [strays]",
    // addresses with their passwords.
    void ShowMirrorWindowWithFolder(ItemAccessSpecConstPtr location, bool upload, bool deleteStrays,
                                    const std::filesystem::path& folder) override;
    void ShowMirrorWindowWithAccessSpec(ItemAccessSpecConstPtr location, bool upload, bool deleteStrays) override;
    void ShowMirrorWindowWithAccessSpecs(ItemAccessSpecConstPtr left, ItemAccessSpecConstPtr right, bool leftToRight,
                                         bool deleteStrays) override;
};

class RecordingTransferData : public TransferDataServices {
public:
    void finish_download(TransferWindow*, bool abort) override;
    void close_upload(TransferWindow*) override;
    int16_t begin_upload(const BeginUploadArgs& args) override;
    bool UpdateResumeRecord(TransferWindow*, bool) override;
    bool pollingDuringBeginUpload = false;
    bool resumable = true;
};

class RecordingCommandSteps : public CommandSteps {
public:
    void do_poll_connect_error(TransferWindow*, DomainError error) override;
    void schedule_reconnect(TransferWindow*) override;
    void resume_apple_event(TransferWindow*, DomainError error) override;
    uint32_t suspended_event_class(uint64_t) override { return eventClass; }
    void end_recursive_operation(TransferWindow*, DomainError error) override;
    void new_connection_window(TransferWindow*, DomainError error) override;
    uint32_t eventClass = 0;
};

class RecordingIdleInhibitor : public platform::IdleInhibitor {
public:
    void Acquire() override;
    void Release() override;
};

// A protocol engine whose every step answers from a script: the front of
// the operation's queue, or its standing answer when the queue is empty.
class ScriptedProtocol : public GFTP {
public:
    DomainError ftp_connection_lost(bool* lost) override;
    bool ftp_connected() override;
    DomainError ftp_tickle() override;
    DomainError ftp_abort() override;
    DomainError ftp_quit() override;
    DomainError ftp_reset() override;
    bool ftp_data_protected() override { return false; }
    std::string ftp_server_message() override { return serverMessage; }
    std::string ftp_open_failure_text(const char* host) override;

    // The steps the engine's tests so far do not script answer from the
    // same script: in progress, done or failed as the queue says.
    pid_t ftp_child_pid() override { return childPid; }
    DomainError ftp_prepare(const char*, uint8_t, uint32_t, TextWindowRef*) override { return Answer("ftp_prepare"); }
    bool ftp_schedule_retry() override { return false; }
    DomainError ftp_open(const char*, uint16_t, const char*, char*, uint8_t, bool, bool) override { return Answer("ftp_open"); }
    DomainError ftp_noop() override { return Answer("ftp_noop"); }
    DomainError ftp_syst(char*, size_t) override { return Answer("ftp_syst"); }
    DomainError ftp_cwd(const char* path) override { return Answer("ftp_cwd", path); }
    DomainError ftp_cdup() override { return Answer("ftp_cdup"); }
    DomainError ftp_pwd(char* folder, size_t size) override;
    DomainError ftp_list(CodedFFnameList* list) override;
    DomainError ftp_verbose_list(const char*, char**) override { return Answer("ftp_verbose_list"); }
    DomainError ftp_retrieve(const char*, bool, bool, char*, int64_t, int64_t*, int64_t*, int64_t*, bool*, bool) override { return Answer("ftp_retrieve"); }
    DomainError ftp_store_setup(const char*, bool, bool, bool, bool, int64_t, int64_t*) override { return Answer("ftp_store_setup"); }
    bool ftp_can_send() override { return false; }
    int64_t ftp_bytes_unsent() override { return 0; }
    DomainError ftp_store(const char*, int64_t, int32_t, bool, char*, int, int32_t*, int64_t, int64_t*) override { return Answer("ftp_store"); }
    DomainError ftp_delete(const char*) override { return Answer("ftp_delete"); }
    DomainError ftp_rename(const char* from, const char* to) override
    {
        return Answer("ftp_rename", std::string(from) + " " + to);
    }
    DomainError ftp_mkdir(const char* name, int32_t*) override { return Answer("ftp_mkdir", name); }
    DomainError ftp_rmdir(const char*) override { return Answer("ftp_rmdir"); }
    DomainError ftp_info(const char*, int64_t*, int64_t*) override { return Answer("ftp_info"); }
    DomainError ftp_size(const char*, int64_t*) override { return Answer("ftp_size"); }
    DomainError ftp_modtime(const char*, int64_t*) override { return Answer("ftp_modtime"); }
    DomainError ftp_set_modtime(const char*, int64_t) override { return Answer("ftp_set_modtime"); }
    DomainError ftp_chmod(const char* name, int32_t mode) override
    {
        return Answer("ftp_chmod", std::string(name) + " " + std::to_string(mode));
    }
    bool ftp_control_protected() override { return false; }
    DomainError ftp_account(const char*) override { return Answer("ftp_account"); }
    DomainError ftp_set_macb(bool) override { return Answer("ftp_set_macb"); }
    DomainError ftp_toggle_dirstyle(bool*) override { return Answer("ftp_toggle_dirstyle"); }
    DomainError ftp_set_mode(bool, bool) override { return Answer("ftp_set_mode"); }
    DomainError ftp_set_port(unsigned long, uint16_t) override { return Answer("ftp_set_port"); }
    DomainError ftp_pasv(uint32_t*, uint16_t*) override { return Answer("ftp_pasv"); }
    DomainError ftp_epsv(uint32_t*, uint16_t*) override { return Answer("ftp_epsv"); }
    DomainError ftp_setup_dataconn(long, bool, bool, const char*) override { return Answer("ftp_setup_dataconn"); }
    DomainError ftp_disconnect_dataconn(bool) override { return Answer("ftp_disconnect_dataconn"); }
    DomainError ftp_xfer(bool, const char*, bool, char*, size_t) override { return Answer("ftp_xfer"); }
    DomainError ftp_cmd(const char* command, char*) override { return Answer("ftp_cmd", command); }
    DomainError ftp_user(const char*, char*) override { return Answer("ftp_user"); }
    DomainError ftp_index(const char* text, char** found) override;
    DomainError ftp_pbsz(uint32_t) override { return Answer("ftp_pbsz"); }
    DomainError ftp_prot(bool, bool) override { return Answer("ftp_prot"); }
    uint32_t ftp_protection_buffer_size() override { return 0; }
    std::optional<std::vector<std::string>> ftp_peer_certificate() override { return peerCertificate; }
    void ftp_reset_data_connection_logic() override { RecordCall("ftp_reset_data_connection_logic"); }

    // Standing answers and queued answers per operation ("ftp_tickle", ...).
    std::map<std::string, DomainError> answers;
    std::map<std::string, std::deque<DomainError>> queued;
    bool connected = true;
    bool connectionLost = false;
    std::optional<std::vector<std::string>> peerCertificate;
    std::string serverMessage;
    pid_t childPid = 0;  // the ssh child the engine claims to run
    bool hostKeyAccepted = false;
    void SetHostKeyAccepted(bool accepted) override { hostKeyAccepted = accepted; }
    bool HostKeyAccepted() override { return hostKeyAccepted; }
    // What ftp_pwd answers, and the entries ftp_list appends in batches of
    // listingBatch (all at once when 0), one batch per call.
    std::string workingFolder = "/home/tester";
    std::vector<CodedFFname> listing;
    size_t listingBatch = 0;
    // What ftp_index finds, one item per call.
    std::vector<std::string> found;
    // The kind of server the engine recognised; the window's record only
    // caches it.
    void SetServerType(int32_t type) { mServerType = type; }
    // The window id the engine's callbacks carry (0 once detached).
    uint32_t CallbackContext() const { return mWindowID; }
    // Calls the cancel-wake callback on every in-progress answer, as the
    // engines do while their streams wait.
    bool cancelWakeWhileWaiting = true;

private:
    DomainError Answer(const std::string& operation, const std::string& argument = {});
    size_t mListed = 0;
    size_t mFound = 0;
    std::string mFoundText;
    void RecordCall(const std::string& operation);
};

// Installs every recording stand-in (with a FakeEngineClock) and clears
// the log; Uninstall restores the quiet defaults.
struct EngineFakes {
    RecordingGlue* glue = nullptr;
    RecordingMirrorWindow* mirror = nullptr;
    RecordingTransferData* transferData = nullptr;
    RecordingCommandSteps* steps = nullptr;
    FakeEngineClock* clock = nullptr;
};
EngineFakes InstallEngineFakes();
void UninstallEngineFakes();

// Opens a headless window in the first free slot, as the window glue does:
// the slot is constructed afresh, gets an annex and listings and is shown.
TransferWindow* OpenTestWindow();
// Closes it, as the window glue does, and constructs the slot again.
void CloseTestWindow(TransferWindow* tw);
// Gives an open window a connection: a scripted protocol engine, state 106
// with its folder read and listed. The engine stays owned by the window.
ScriptedProtocol* ConnectTestWindow(TransferWindow* tw);

// Runs the passes of the main run loop that have work, without waiting,
// and returns how many ran; stops after 200, the sign of a busy loop.
int RunPendingWork();

}  // namespace test_support
