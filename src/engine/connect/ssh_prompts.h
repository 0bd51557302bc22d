// ssh's questions and the ssh child of a connecting window. The prompt
// receiver hands every prompt that the askpass helper relays to
// handle_ssh_prompt, which answers it exactly once: from the window's saved
// password, with a fixed answer, or when the sheet it shows closes. The
// exit of each child of ours reaches child_exited on the main run loop.
#pragma once

#include "core/domain_error.h"
#include "model/ssh_prompt_message.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

struct TransferWindow;

// The window whose protocol engine runs the ssh child `pid`; none for -1,
// 0 or a child no window owns.
TransferWindow* TransferWindowForHelperPid(pid_t pid);

// The receiver's handler for "16SSHPromptMessage".
void handle_ssh_prompt(const MessageSender& sender, const std::string& prompt, int32_t sshPid);
// Sends one answer to the sender; nothing when it has no reply port.
void send_ssh_reply(const MessageSender& sender, const std::string& text);

// A confirmation sheet on the window for a host-key question.
void ShowHostKeySheet(TransferWindow* tw, const std::string& message, const std::optional<std::string>& explanation,
                      const std::string& okTitle, const std::optional<std::string>& cancelTitle,
                      const std::string& helpAnchor, std::function<void()> ok, std::function<void()> cancel);

// Runs "/usr/bin/ssh-keygen -R host" on the known-hosts file (empty: ssh's
// default file); the completion, when given, runs once when ssh-keygen has
// finished, or at once on the run loop when it could not be started.
void remove_known_host(const std::string& host, const std::string& knownHostsFile,
                       std::function<void()> completion);

// The continuations of the changed-host-key sheet: Connect removes the old
// key and reconnects with the new one accepted; Cancel fails the attempt.
void accept_changed_host_key(TransferWindow* tw, const std::string& host, const std::string& fingerprint,
                             const std::string& knownHostsFile);
void reconnect_after_key_removal(TransferWindow* tw, const std::string& fingerprint);
void decline_changed_host_key(TransferWindow* tw);

// Hands the exit of every child of ours to child_exited; once, at start-up.
void InstallChildDiedSignalHandler();
// A window still connecting fails its attempt with {2, 24107}; in any
// other state its engine drops the connection. Either way it is polled.
void child_exited(pid_t pid);
