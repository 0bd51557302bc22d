#include "engine/connect/protection.h"

#include "core/error_alerts.h"
#include "core/ftp_security_errors.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/connect/connect.h"
#include "engine/commands/commands.h"
#include "engine/window/disconnect.h"
#include "engine/window/idle.h"
#include "engine/browse/name_commands.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"

#include <string>
#include <vector>

using namespace WindowState;

namespace {

constexpr int32_t kParamErr = -50;
// ftp_cmd writes up to 4096 bytes of the server's answer and its end.
constexpr size_t kReplySize = 4097;

bool UsesKerberosOrGSSAPI(TransferWindow* tw) { return tw->connection_type == 1 || tw->connection_type == 2; }

std::string ServerMessage(TransferWindow* tw) { return tw->protocol ? tw->protocol->ftp_server_message() : ""; }

void FailLogin(TransferWindow* tw, DomainError answer, const std::string& message)
{
    command_done(tw, answer, message.c_str(), false, false);
    disconnect_window(tw, false, false, false);
}

// What follows the protection level: the test command when the server may
// still want a password, else the server's information.
void AfterProtection(TransferWindow* tw)
{
    set_state(tw, SendDummyPass.Get() && UsesKerberosOrGSSAPI(tw) ? SENDING_TEST_PWD : GETTING_INFO);
}

void step_sending_pbsz(TransferWindow* tw)
{
    if (!UsesKerberosOrGSSAPI(tw)) {
        set_state(tw, GETTING_INFO);
        return;
    }
    const DomainError answer = tw->protocol->ftp_pbsz(kProtectionBufferSize);
    if (answer.IsInProgress()) return;
    if (!answer) {
        set_state(tw, SENDING_PROT);
    } else if (answer == kFTPErrorNoEncryptionOfAllTraffic) {
        if (!tw->encrypt_traffic) {
            tprintf("Server does not support encryption -- encryption will be disabled.\n");
            set_state(tw, GETTING_INFO);
        } else if (ConfirmSecurityWarning(kFTPErrorNoEncryptionOfAllTraffic, nullptr)) {
            disconnect_after_security_warning(tw);
        } else {
            tw->encrypt_traffic = false;
            AfterProtection(tw);
        }
    } else {
        FailLogin(tw, answer, ServerMessage(tw));
    }
}

void step_sending_prot(TransferWindow* tw)
{
    const DomainError answer = tw->protocol->ftp_prot(tw->encrypt_traffic, tw->encrypt_traffic);
    if (answer.IsInProgress()) return;
    if (!answer) {
        AfterProtection(tw);
    } else {
        FailLogin(tw, answer, ServerMessage(tw));
    }
}

void step_sending_test_pwd(TransferWindow* tw)
{
    std::vector<char> reply(kReplySize, '\0');
    const DomainError answer = tw->protocol->ftp_cmd("PWD", reply.data());
    if (answer.IsInProgress()) return;
    // A refusal only says that the server wants its password first.
    set_state(tw, answer ? SENDING_DUMMY_PASSWORD : GETTING_INFO);
}

void step_sending_dummy_password(TransferWindow* tw)
{
    std::vector<char> reply(kReplySize, '\0');
    const DomainError answer = tw->protocol->ftp_cmd((std::string("PASS ") + kDummyPassword).c_str(), reply.data());
    if (answer.IsInProgress()) return;
    if (!answer) {
        set_state(tw, GETTING_INFO);
    } else {
        FailLogin(tw, answer, std::string(reply.data()));
    }
}

// 302 and 303: the connection stays open whatever the answer.
void step_changing_encryption(TransferWindow* tw)
{
    const bool protect = tw->ludra_state == ENABLING_ENCRYPTION;
    const DomainError answer = tw->protocol->ftp_prot(protect, protect);
    if (answer.IsInProgress()) return;
    if (answer) command_done(tw, answer, nullptr, false, false);
    go_idle(tw, false);
}

}  // namespace

void run_protection_step(TransferWindow* tw)
{
    if (!tw->protocol) {
        // Only a connected window reaches these states; one that lost its
        // engine has nothing to negotiate with.
        disconnect_window(tw, false, false, false);
        return;
    }
    switch (tw->ludra_state) {
    case SENDING_PBSZ:
        step_sending_pbsz(tw);
        break;
    case SENDING_PROT:
        step_sending_prot(tw);
        break;
    case SENDING_TEST_PWD:
        step_sending_test_pwd(tw);
        break;
    case SENDING_DUMMY_PASSWORD:
        step_sending_dummy_password(tw);
        break;
    case ENABLING_ENCRYPTION:
    case DISABLING_ENCRYPTION:
        step_changing_encryption(tw);
        break;
    default:
        break;
    }
}

int32_t do_toggle_encryption(TransferWindow* tw)
{
    int32_t status = kParamErr;
    if (tw->ludra_state == IDLE) {
        NameCommand command;
        command.command = cmd_SetEncryption;
        command.window = tw;
        command.flags = IsDataChannelProtected(tw) ? 0 : 1;
        status = do_name_command(command);
    }
    if (status != 0) ReportCommandError(tw, status, std::string());
    return status;
}
