#include "support/engine/sftp_window.h"

#include "engine/poll_step.h"
#include "engine/transfer_window.h"
#include "platform/run_loop.h"
#include "protocol/sftp/sftp.h"

#include <chrono>
#include <memory>

namespace test_support {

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

}  // namespace test_support
