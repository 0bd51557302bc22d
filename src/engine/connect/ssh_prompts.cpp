// What each of ssh's questions gets: the saved password once, a sheet on
// the window, or a fixed answer. Sheets answer through continuations bound
// to the question's sender; they find their window again by its id, since
// it may have been closed while the sheet was up.
#include "engine/connect/ssh_prompts.h"

#include "core/localized_string.h"
#include "core/transcript.h"
#include "core/transcript_text.h"
#include "engine/commands/command_steps.h"
#include "engine/connect/connect.h"
#include "engine/window/poll_step.h"
#include "engine/connect/ssh_prompt_kinds.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "prefs/preferences_table.h"
#include "protocol/gftp.h"

#include <boost/format.hpp>

#include <cstdio>

namespace {

// Answers the questions that a connecting window's ssh child asks. handle_ssh_prompt finds the
// window by the child's pid, sorts the prompt by kind, and either replies at once or opens a sheet
// whose callbacks reply later. A declined host key or a cancelled password also ends the attempt
// through FailAttempt, which acts only while the window is in CONNECTING_CONTINUED. The window's
// sent_saved_password, password and approved_host_key_fingerprint carry what happened earlier, and
// so decide whether a repeated question gets a stored answer, a sheet or a failure.
const DomainError kUserCanceled = DomainError::FromOSStatus(kUserCanceledErr);
constexpr DomainError kLoginRefused{kErrorDomainMacOS, -30003};
constexpr const char* kHelpAnchor = "Messages:SFTPHostIdentity";

// The window of a sheet's answer, while it is still open.
TransferWindow* StillOpen(uint32_t windowId) { return TransferWindowFromID(windowId); }

// A declined question ends the attempt only while the window is still in
// it: a sheet answered after ssh already ended must not fail what came next.
void FailAttempt(TransferWindow* tw, DomainError error)
{
    // do_poll_connect_error moves the window out of CONNECTING_CONTINUED, so a second call for the
    // same attempt stops here.
    if (tw->ludra_state != WindowState::CONNECTING_CONTINUED) return;
    GetCommandSteps().do_poll_connect_error(tw, error);
    poll_soon(tw);
}

// Text without a match comes back unchanged, so a prompt worded differently is still shown, just
// not tidied.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
{
    const size_t found = text.find(from);
    if (found != std::string::npos) text.replace(found, from.size(), to);
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement is not itself searched again.
    // With ".\n" to ".  ", "a.\nb.\n" matches at 1, resumes at 4, matches at 5 and ends as "a.  b.
    // ". The text searched for must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A translation has to keep the %1% placeholder: by default boost::format throws when it is given
// more arguments than the text uses.
std::string HostKeyMessage(const std::string& host)
{
    return (boost::format(LocalizedString("Ludra can not verify the identity of server \"%1%\".",
                                          "SFTP host key warning message; %1% == hostname")) %
            host)
        .str();
}

// `parsed` says whether the key's details could be read from the prompt. Both titles have the same
// text and differ only in the translator's note.
std::string ConnectTitle(bool parsed)
{
    return parsed ? LocalizedString("Connect", "SSH prompt, accept host key and continue connecting: Continue button")
                  : LocalizedString("Connect", "SSH prompt, accept host key and continue connecting: Connect button");
}

std::string CancelTitle()
{
    return LocalizedString("Cancel", "SSH prompt, accept host key and continue connecting: Cancel button");
}

// The sender is captured by copy, because the sheet is answered after the function that opened it
// has returned.
std::function<void()> ReplyYes(const MessageSender& sender)
{
    return [sender] { send_ssh_reply(sender, "yes"); };
}

std::function<void(const std::string&)> ReplyText(const MessageSender& sender)
{
    return [sender](const std::string& text) { send_ssh_reply(sender, text); };
}

// Used where cancelling does not itself fail the attempt: ssh gets an empty answer and the
// window's state is left alone.
std::function<void()> ReplyEmpty(const MessageSender& sender)
{
    return [sender] { send_ssh_reply(sender, std::string()); };
}

// The "no" goes out first and does not depend on the window, so ssh is answered even if the window
// was closed meanwhile. Only the failure of the attempt needs the window.
std::function<void()> RejectHostKey(const MessageSender& sender, uint32_t windowId)
{
    return [sender, windowId] {
        send_ssh_reply(sender, "no");
        if (TransferWindow* tw = StillOpen(windowId)) FailAttempt(tw, kUserCanceled);
    };
}

std::function<void()> AcceptChangedAddressKey(const MessageSender& sender, uint32_t windowId,
                                              const AddressHostKey& key)
{
    return [sender, windowId, key] {
        // The window may be open again with no engine, hence both checks. The key removal and the
        // reply below use only captured copies and happen without the window too.
        if (TransferWindow* tw = StillOpen(windowId); tw && tw->protocol) tw->protocol->SetHostKeyAccepted(true);
        remove_known_host(key.address, key.knownHostsFile, nullptr);
        send_ssh_reply(sender, "yes");
    };
}

void AskForPassword(TransferWindow* tw, const MessageSender& sender)
{
    const uint32_t windowId = tw->window_id;
    // The window's two copies are cut to their fields, with one byte kept for the terminating
    // null, while ssh receives the text uncut.
    auto entered = [sender, windowId](const std::string& text) {
        if (TransferWindow* window = StillOpen(windowId)) {
            const size_t length = Utilities::UTF8SafeCutLength(text, sizeof window->answer_text - 1);
            SetTextField(window->answer_text, text.substr(0, length));
            window->answered = true;
            window->answer_result = kDomainErrorNone;
            window->sent_saved_password = true;
            SetTextField(window->typed_password,
                         text.substr(0, Utilities::UTF8SafeCutLength(text, sizeof window->typed_password - 1)));
            poll_soon(window);
        }
        // Outside the window check on purpose: the question needs its reply even when the window
        // has gone.
        send_ssh_reply(sender, text);
    };
    // Records the cancellation in the same fields that a typed answer fills, fails the attempt,
    // and then still releases ssh with an empty reply.
    auto cancelled = [sender, windowId] {
        if (TransferWindow* window = StillOpen(windowId)) {
            window->answered = true;
            window->answer_result = kUserCanceled;
            FailAttempt(window, kUserCanceled);
            poll_soon(window);
        }
        send_ssh_reply(sender, std::string());
    };
    empty_answer_slot(tw);
    // The typed password is not kept in `password` until ssh has logged in
    // with it: when ssh asks again (a wrong password), the user is asked
    // again.
    AskPasswordForCurrentServer(tw, login_password_url(tw, IProtocol::SFTP, tw->hostname, tw->port_number, tw->username),
                                std::string(), std::string(), tw->connection_type != 0, true, entered, cancelled);
}

// The first question gets the saved password, even an empty one. With "" saved, the second
// question and later ones open the sheet; with "abc" saved, the second question fails the attempt
// with kLoginRefused. The flag outlives a single attempt: do_poll_connect_error keeps it set for
// its immediate retry, so that the first question there goes to the user, while
// reconnect_after_key_removal clears it so that the saved password is offered again.
void AnswerPassword(TransferWindow* tw, const MessageSender& sender)
{
    if (!tw->sent_saved_password) {
        tw->sent_saved_password = true;
        send_ssh_reply(sender, tw->password);
    } else if (tw->password[0] == '\0') {
        AskForPassword(tw, sender);
    } else {
        // The saved password was given and ssh asks again: it is wrong.
        GetCommandSteps().do_poll_connect_error(tw, kLoginRefused);
        poll_soon(tw);
        // The attempt has already failed, but this question is still open and must get its one
        // reply.
        send_ssh_reply(sender, std::string());
    }
}

// Tries the answers in order: "yes" without a sheet when the preference is off, "yes" for a key
// the user has already approved, a sheet with the key's details, and last a sheet with ssh's own
// wording.
void AnswerSeenFirstHostKey(TransferWindow* tw, const MessageSender& sender, const std::string& prompt)
{
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    if (!AskAboutUnknownHosts.Get()) {
        send_ssh_reply(sender, "yes");
        return;
    }
    // Empty when the prompt cannot be read. The approved-key shortcut and the detailed sheet both
    // need it, so such a prompt falls through to the plain sheet.
    const auto key = ReadSeenFirstHostKey(prompt);
    // A changed key the user approved is taken without asking again, but
    // only when ssh now offers that very key.
    if (key && tw->protocol && tw->protocol->HostKeyAccepted() && !tw->approved_host_key_fingerprint.empty() &&
        key->fingerprint == tw->approved_host_key_fingerprint) {
        send_ssh_reply(sender, "yes");
        return;
    }
    if (key) {
        const std::string explanation =
            (boost::format(LocalizedString(
                 "The host key for this server is unknown. You might be connecting to a server that is pretending "
                 "to be \"%1%\", which could put your confidential information at risk.\r\rThe %3% host key is "
                 "%2%\r\rWould you like to always trust this host key when connecting to \"%1%\" and connect to the "
                 "server now?",
                 "SFTP host key warning explanation; $1$ = hostname, $2$ = host key signature, $3$ = host key type")) %
             key->host % key->fingerprint % key->keyType)
                .str();
        ShowHostKeySheet(tw, HostKeyMessage(key->host), explanation, ConnectTitle(true), CancelTitle(),
                         LocalizedString(kHelpAnchor, "SSH accept host key sheet: help book anchor"), ReplyYes(sender),
                         RejectHostKey(sender, tw->window_id));
        return;
    }
    // The order matters: "continue connecting (yes/no)?" must first lose its " (yes/no)" to become
    // "continue connecting?", which the next replacement looks for.
    std::string message = ReplaceFirst(prompt, " (yes/no)", "");
    message = ReplaceFirst(message, "Are you sure you want to continue connecting?",
                           "Are you sure you want to accept the host key, and continue connecting?");
    // Joins lines that end a sentence; a line break without a full stop before it stays.
    message = ReplaceAll(message, ".\n", ".  ");
    ShowHostKeySheet(tw, message, std::nullopt, ConnectTitle(false), CancelTitle(),
                     LocalizedString(kHelpAnchor, "SSH accept host key sheet: help book anchor"), ReplyYes(sender),
                     RejectHostKey(sender, tw->window_id));
}

// Unlike a first-seen key, a key that differs for an address brings up a sheet whatever
// AskAboutUnknownHosts says.
void AnswerAddressHostKey(TransferWindow* tw, const MessageSender& sender, const std::string& prompt)
{
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    if (const auto key = ReadAddressHostKey(prompt)) {
        const std::string explanation =
            (boost::format(LocalizedString(
                 "The host key for this server doesn't match the host key previously used by the server at IP "
                 "address %2%. You might be connecting to a server that is pretending to be \"%1%\", which could put "
                 "your confidential information at risk.\r\rWould you like to replace the host key for IP address "
                 "%2% and connect to the server now?",
                 "SFTP host key warning explanation; $1$ = hostname, $2$ = IP address")) %
             key->host % key->address)
                .str();
        // Accepting here also removes the old key stored for the address, which takes the address
        // and the known-hosts file read from the prompt.
        ShowHostKeySheet(tw, HostKeyMessage(key->host), explanation, ConnectTitle(true), CancelTitle(),
                         LocalizedString(kHelpAnchor, "SSH accept host key sheet: help book anchor"),
                         AcceptChangedAddressKey(sender, tw->window_id, *key), RejectHostKey(sender, tw->window_id));
        return;
    }
    // Without a readable address there is no entry to remove, so accepting only replies "yes".
    ShowHostKeySheet(tw, ReplaceFirst(prompt, " (yes/no)", ""), std::nullopt, ConnectTitle(false), CancelTitle(),
                     LocalizedString(kHelpAnchor, "SSH host key differs sheet: help book anchor"), ReplyYes(sender),
                     RejectHostKey(sender, tw->window_id));
}

}  // namespace

// Compares the pid with each window's engine and returns the first match. Without the check on
// pid, 0 or -1 could match an engine that reports such a value for having no child.
TransferWindow* TransferWindowForHelperPid(pid_t pid)
{
    if (pid <= 0 || twinds == nullptr) return nullptr;
    for (int i = 0; i < kTransferWindowCount; ++i) {
        TransferWindow* tw = &twinds[i];
        if (tw->protocol && tw->protocol->ftp_child_pid() == pid) return tw;
    }
    return nullptr;
}

void send_ssh_reply(const MessageSender& sender, const std::string& text)
{
    if (sender.replyPort) sender.replyPort->Send(text);
}

void ShowHostKeySheet(TransferWindow* tw, const std::string& message, const std::optional<std::string>& explanation,
                      const std::string& okTitle, const std::optional<std::string>& cancelTitle,
                      const std::string& helpAnchor, std::function<void()> ok, std::function<void()> cancel)
{
    ConfirmAlertSheet(tw, message, explanation, okTitle, cancelTitle, helpAnchor, std::move(ok), std::move(cancel));
}

// Each case has to lead to exactly one reply, now or from either button of its sheet. The switch
// has no default, so a new kind without a case of its own would leave ssh waiting.
void handle_ssh_prompt(const MessageSender& sender, const std::string& prompt, int32_t sshPid)
{
    TransferWindow* tw = TransferWindowForHelperPid(pid_t(sshPid));
    // Nobody to ask: the empty answer at once, so that ssh does not wait.
    if (tw == nullptr || tw->ludra_state != WindowState::CONNECTING_CONTINUED) {
        send_ssh_reply(sender, std::string());
        return;
    }
    switch (SSHPromptKindOf(prompt)) {
    case SSHPromptKind::Password:
        AnswerPassword(tw, sender);
        break;
    case SSHPromptKind::PassphraseOrPasscode:
        // The text typed here goes straight to ssh and is not stored in the window, so a repeated
        // question asks the user again.
        AskPasswordForCurrentServer(tw, std::string(), prompt, std::string(), true, false, ReplyText(sender),
                                    ReplyEmpty(sender));
        break;
    case SSHPromptKind::HostKeySeenFirst:
        AnswerSeenFirstHostKey(tw, sender, prompt);
        break;
    case SSHPromptKind::HostKeyDiffersForAddress:
        AnswerAddressHostKey(tw, sender, prompt);
        break;
    case SSHPromptKind::Other:
        // Unrecognised questions are written to the transcript and then put to the user word for
        // word.
        tprintf("SSH prompt: %s\n", prompt.c_str());
        AskTextSheet(tw, prompt, std::string(), ReplyText(sender), ReplyEmpty(sender));
        break;
    }
}
