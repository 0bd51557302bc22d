/*
 * Puts a test window on a live SFTP engine and starts single transfers on it. Both connect
 * functions call ftp_open again and again on the main run loop until it stops answering in
 * progress, then write the connection's details into the window's record. One keeps the engine to
 * itself until the session is open; the other hands it to the window first. The two start
 * functions fill in the record's transfer fields and expect a window that is already connected.
 */
#include "support/engine/sftp_window.h"

#include "engine/commands/command_flags.h"
#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/files/file_transfer_steps.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "platform/run_loop.h"
#include "support/timed_wake.h"
#include "protocol/sftp/sftp.h"

#include <chrono>
#include <memory>

namespace test_support {

namespace {

bool& Woken()
{
    static bool woken = false;
    return woken;
}
void WakeNow(GFTP*, uint32_t) { Woken() = true; }
void WakeAt(GFTP*, uint32_t tick, uint32_t)
{ test_support::SetFlagAtTick(Woken(), tick); }
// A cancelled wake may still arrive; it costs one more ftp_open call, which can answer in progress
// again.
void CancelWake(GFTP*, uint32_t) {}

}  // namespace

bool ConnectSftpWindow(TransferWindow* tw, const std::vector<std::string>& child, const std::string& user,
                       const std::string& host, uint16_t port)
{
    auto engine = std::make_unique<SFTP>();
    engine->SetChildCommand(child);
    engine->SetCallbacks(WakeNow, WakeAt, CancelWake, 0);
    char password[100] = {};
    DomainError result;
    for (;;) {
        // Cleared before the call, since ftp_open may ask for a wake while it runs; clearing
        // afterwards would lose that wake and leave the wait to time out.
        Woken() = false;
        result = engine->ftp_open(host.c_str(), port, user.c_str(), password, 3, false, false);
        if (!result.IsInProgress()) break;
        // The twenty seconds bound each wait, not the whole login. On either failure return the
        // engine is destroyed here and the window is left untouched.
        if (!platform::RunLoop::Main().runUntil([] { return Woken(); }, std::chrono::seconds(20))) return false;
    }
    if (result.GetCode() != 0) return false;
    char folder[512] = {};
    engine->ftp_pwd(folder, sizeof folder);
    tw->protocol = std::move(engine);
    set_protocol_callbacks(tw);
    tw->connection_type = 3;
    SetTextField(tw->hostname, host);
    SetTextField(tw->username, user);
    SetTextField(tw->work_dir, folder);
    SetTextField(tw->list_dir, folder);
    tw->work_dir_valid = true;
    tw->info_valid = true;
    tw->file_list_valid = true;
    // An empty list marked valid: the window counts as listed although no listing was fetched.
    tw->file_list = std::make_shared<CodedFFnameList>();
    tw->download_mode = "Binary";
    set_state(tw, WindowState::IDLE);
    return true;
}

::testing::AssertionResult ConnectSFTPWindow(TransferWindow* tw, std::vector<std::string> sshOptions,
                                             const std::string& host, uint16_t port, const std::string& login)
{
    auto engine = std::make_unique<SFTP>();
    engine->SetSSHOptions(std::move(sshOptions));
    engine->SetRetryCount(0);
    SFTP* sftp = engine.get();
    tw->protocol = std::move(engine);
    set_protocol_callbacks(tw);
    char password[100] = {};
    DomainError opened = kDomainErrorInProgress;
    // The condition does the work: each check calls ftp_open once more. After a timeout the window
    // still owns the unfinished engine.
    const bool finished = platform::RunLoop::Main().runUntil(
        [&] {
            opened = sftp->ftp_open(host.c_str(), port, login.c_str(), password, 3, false, false);
            return !opened.IsInProgress();
        },
        std::chrono::seconds(20));
    if (!finished) return ::testing::AssertionFailure() << "ssh did not finish logging in";
    if (opened) return ::testing::AssertionFailure() << "login failed: " << sftp->ftp_server_message();
    SetTextField(tw->hostname, host);
    tw->port_number = port;
    SetTextField(tw->username, login);
    tw->connection_type = 3;
    tw->info_valid = true;
    tw->work_dir_valid = false;
    return ::testing::AssertionSuccess();
}

void StartWindowGet(TransferWindow* tw, const std::string& name, int64_t size, const std::filesystem::path& folder,
                    bool binary)
{
    tw->cur_name = CodedFFname();
    tw->cur_name.SetName(name.c_str());
    tw->cur_name.code = DOC_FF_CODE;
    tw->cur_name.size = size;
    tw->last_cmd = cmd_Get;
    tw->binary_xfer = binary;
    set_state(tw, WindowState::GET_NO_CHNG_DIR_ASK_FOLDER);
    start_item_download(tw, false, WindowState::GET_NO_CHNG_DIR_ASK_FOLDER, folder);
}

int32_t StartWindowPut(TransferWindow* tw, const std::filesystem::path& file, const std::string& name,
                       int textFormat)
{
    CodedFFname entry;
    entry.SetName(name.c_str());
    tw->namelist = std::make_shared<CodedFFnameList>();
    tw->namelist->Append(entry);
    // One local file to go with the one name in namelist.
    tw->local_files = {file};
    tw->cur_cmd = cmd_PutAs;
    tw->cmd_flags = encode_upload_args(textFormat, 4, false, false, false, false, false, false, false);
    return do_command_now(tw);
}

}  // namespace test_support
