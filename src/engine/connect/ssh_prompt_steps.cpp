// The end of a connection attempt stopped from outside the connect steps
// (Stop, the ssh child's exit, a declined ssh question), the sheet for a
// changed host key, and the exits of our children.
#include "engine/connect/ssh_prompts.h"
#include "engine/window/step_families.h"

#include "core/assertion.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/transcript.h"
#include "engine/commands/command_steps.h"
#include "engine/connect/connect.h"
#include "engine/window/poll_step.h"
#include "engine/connect/ssh_prompt_kinds.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "platform/run_loop.h"
#include "protocol/gftp.h"
#include "transport/child_exit.h"

#include <boost/format.hpp>

#include <cstdio>

using namespace WindowState;

namespace {

const DomainError kUserCanceled = DomainError::FromOSStatus(kUserCanceledErr);
constexpr DomainError kMemFull{kErrorDomainMacOS, -108};
constexpr DomainError kUnreadableWarning{kErrorDomainMacOS, 24010};
constexpr DomainError kConnectionLost{kErrorDomainMacOS, 24107};

bool StoppableConnectState(int16_t state)
{
    return state == CONNECTING || state == CONNECTING_CONTINUED || state == GETTING_INFO ||
           state == CONNECTING_ASK_SECURE_PASS || state == CONNECTING_ASK_PASS || state == CONNECTING_ASK_PASS_FIRST ||
           state == CONNECTING_ASK_SSL_CERT_ERROR;
}

void ShowChangedHostKeySheet(TransferWindow* tw, const ChangedHostKey& key)
{
    const std::string message = (boost::format(LocalizedString("Ludra can not verify the identity of server \"%1%\".",
                                                               "SFTP host key warning message; %1% == hostname")) %
                                 key.host)
                                    .str();
    const std::string explanation =
        (boost::format(LocalizedString(
             "The host key for this server doesn't match the host key previously used by the same server. You might "
             "be connecting to a server that is pretending to be \"%1%\", which could put your confidential "
             "information at risk.\r\rThe new %3% host key is %2%\r\rWould you like to replace the key for \"%1%\" "
             "and connect to the server now?",
             "SFTP host key warning explanation; $1$ = hostname, $2$ = host key signature; $3$ = host key type")) %
         key.host % key.fingerprint % key.keyType)
            .str();
    const uint32_t windowId = tw->window_id;
    ShowHostKeySheet(
        tw, message, explanation,
        LocalizedString("Connect", "SSH prompt, accept host key and continue connecting: Continue button"),
        LocalizedString("Cancel", "SSH prompt, accept host key and continue connecting: Cancel button"),
        LocalizedString("Messages:SFTPHostIdentity", "SSH accept host key sheet: help book anchor"),
        [windowId, key] {
            if (TransferWindow* window = TransferWindowFromID(windowId))
                accept_changed_host_key(window, key.host, key.fingerprint, key.knownHostsFile);
        },
        [windowId] {
            if (TransferWindow* window = TransferWindowFromID(windowId)) decline_changed_host_key(window);
        });
}

}  // namespace

bool run_ssh_prompt_step(TransferWindow*)
{
    // ssh's questions are answered by continuations while the window stays
    // in CONNECTING_CONTINUED; no state of their own needs a step.
    return false;
}

void do_poll_connect_error(TransferWindow* tw, DomainError error)
{
    try {
        if (!StoppableConnectState(tw->ludra_state))
            AssertionFailed("(tw->ludra_state == 7) or (tw->ludra_state == 8) or (tw->ludra_state == 103) or "
                            "(tw->ludra_state == 2) or (tw->ludra_state == 3) or (tw->ludra_state == 4) or "
                            "(tw->ludra_state == 5)",
                            __func__, __FILE__, __LINE__);
    } catch (...) {
        LogCurrentException();
    }
    const std::string text = tw->protocol ? tw->protocol->ftp_server_message() : std::string();
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);

    if (!HasChangedHostKeyWarning(text)) {
        if (tw->sent_saved_password && tw->password[0] == '\0' && HasTooManyAuthenticationFailures(text)) {
            // The empty saved password used up the server's tries: a new
            // attempt at once, in which ssh's password question goes to
            // the user (sent_saved_password stays set).
            if (create_protocol(tw) != 0) {
                tw->connect_error = kMemFull;
                set_state(tw, CONNECTING_FAILED);
                return;
            }
            set_state(tw, CONNECTING);
            return;
        }
        // ssh that never reached the server says why in its own words:
        // the failure is then the one an FTP connection reports for that
        // cause, with ssh's line beside it.
        const std::optional<DomainError> cause = error == kConnectionLost ? SSHConnectFailure(text) : std::nullopt;
        tw->connect_error = cause.value_or(error);
        set_state(tw, CONNECTING_FAILED);
        return;
    }

    const auto key = ReadChangedHostKey(text);
    if (tw->protocol) tw->protocol->ClearServerMessage();
    if (!key) {
        tw->connect_error = kUnreadableWarning;
        tprintf("Unknown server response: %s", text.c_str());
        set_state(tw, CONNECTING_FAILED);
        return;
    }
    ShowChangedHostKeySheet(tw, *key);
    // The window rests here, with its engine, until the user answers.
    tw->connect_error = kUserCanceled;
    set_state(tw, NOT_CONNECTED);
}

void accept_changed_host_key(TransferWindow* tw, const std::string& host, const std::string& fingerprint,
                             const std::string& knownHostsFile)
{
    const uint32_t windowId = tw->window_id;
    remove_known_host(host, knownHostsFile, [windowId, fingerprint] {
        if (TransferWindow* window = TransferWindowFromID(windowId)) reconnect_after_key_removal(window, fingerprint);
    });
}

void reconnect_after_key_removal(TransferWindow* tw, const std::string& fingerprint)
{
    // The window may have been given other work while the sheet was up.
    if (!tw->protocol || tw->ludra_state != NOT_CONNECTED) return;
    tw->protocol->ftp_reset();
    tw->protocol->SetHostKeyAccepted(true);
    tw->approved_host_key_fingerprint = fingerprint;
    tw->sent_saved_password = false;
    set_state(tw, CONNECTING);
    poll_soon(tw);
}

void decline_changed_host_key(TransferWindow* tw)
{
    if (tw->ludra_state != NOT_CONNECTED) return;
    tw->connect_error = kUserCanceled;
    set_state(tw, CONNECTING_FAILED);
    poll_soon(tw);
}

void InstallChildDiedSignalHandler()
{
    transport::SetChildExitHandler(child_exited);
}

void child_exited(pid_t pid)
{
    // Decided after the rest of this pass of the run loop: the child's
    // streams end before its exit is seen, and what it last wrote to
    // standard error (read in this pass) is what do_poll_connect_error
    // looks at.
    platform::RunLoop::Main().post([pid] {
        TransferWindow* tw = TransferWindowForHelperPid(pid);
        if (tw == nullptr) return;
        if (tw->ludra_state == CONNECTING || tw->ludra_state == CONNECTING_CONTINUED) {
            GetCommandSteps().do_poll_connect_error(tw, kConnectionLost);
        } else {
            tw->protocol->ftp_reset();
        }
        poll_soon(tw);
    });
}
