// Recording stand-ins for what the transfer engine asks of the libraries
// above it (window glue, mirror window, transfer data, the command steps),
// a clock that tests move by hand, a recording idle lock and a protocol
// engine whose answers a test scripts. Install() puts them all in place;
// every call lands in one log, in call order.
#pragma once

#include "engine/command_steps.h"
#include "engine/engine_clock.h"
#include "engine/mirror_window_services.h"
#include "engine/transfer_data_services.h"
#include "engine/transfer_window.h"
#include "engine/window_glue.h"
#include "platform/idle_inhibitor.h"
#include "protocol/gftp.h"

#include <deque>
#include <functional>
#include <map>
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
    bool HasQueuedCommands(TransferWindow*) override { return queuedCommands; }
    void EndTransferWindowSheet(TransferWindow*) override;
    void CloseTransferWindow(TransferWindow*) override;
    void HandleWindowException(TransferWindow*) override;
    void TransferStatusSetState(TransferStatusEntry*, int state) override;
    void TransferStatusEndFileXfer(TransferStatusEntry*, DomainError) override;
    void TransferStatusEndTransfer(TransferStatusEntry*, DomainError result) override;
    void ReloadFileList(TransferWindow*) override;
    void PostTopLevelDownloadNotification(TransferWindow*, const std::string& source, const std::string& destination,
                                          std::optional<DomainError> error) override;

    bool queuedCommands = false;
    // Runs inside RunNextQueuedCommand, so a test can act inside a step.
    std::function<void(TransferWindow*)> onRunNextQueuedCommand;
};

class RecordingMirrorWindow : public MirrorWindowServices {
public:
    void MirrorWindowStateChanged(TransferWindow*) override;
    bool UpdateResumeRecord(TransferWindow*, bool) override;
    bool resumable = true;
};

class RecordingTransferData : public TransferDataServices {
public:
    void finish_download(TransferWindow*, bool abort) override;
    void close_upload(TransferWindow*) override;
    int16_t begin_upload(const BeginUploadArgs& args) override;
    bool pollingDuringBeginUpload = false;
};

class RecordingCommandSteps : public CommandSteps {
public:
    int32_t do_command_now(TransferWindow*) override;
    void do_poll_connect_error(TransferWindow*, DomainError error) override;
    void schedule_reconnect(TransferWindow*) override;
    void resume_apple_event(TransferWindow*, DomainError error) override;
    uint32_t suspended_event_class(uint64_t) override { return eventClass; }
    void end_recursive_operation(TransferWindow*, DomainError error) override;
    void new_connection_window(TransferWindow*, DomainError error) override;
    uint32_t eventClass = 0;
    int32_t commandStatus = 0;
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
    void SetCallbacks(WakeNowCallback, WakeAtCallback, CancelWakeCallback, uint32_t context) override;
    DomainError ftp_connection_lost(bool& lost) override;
    bool ftp_connected() override;
    DomainError ftp_tickle() override;
    DomainError ftp_abort() override;
    DomainError ftp_quit() override;
    void ftp_reset() override;
    bool ftp_data_protected() override { return false; }
    std::string ftp_server_message() override { return serverMessage; }
    std::string ftp_open_failure_description(const std::string& host) override;

    // Standing answers and queued answers per operation ("ftp_tickle", ...).
    std::map<std::string, DomainError> answers;
    std::map<std::string, std::deque<DomainError>> queued;
    bool connected = true;
    bool connectionLost = false;
    std::string serverMessage;
    // The window id the engine's callbacks carry.
    uint32_t callbackContext = 0;
    // Calls the cancel-wake callback on every in-progress answer, as the
    // engines do while their streams wait.
    bool cancelWakeWhileWaiting = true;

private:
    DomainError Answer(const std::string& operation);
    CancelWakeCallback mCancelWake = nullptr;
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
