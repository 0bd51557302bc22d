// One-time-password challenges of the FTP login, asked on the transfer
// window whose step is running: the password sheet with the challenge in
// its prompt. The answer lands in the window's answer slot, from which the
// login reads the pass phrase back.
#pragma once

#include <functional>
#include <string>

struct TransferWindow;

// Empties the answer slot and shows the sheet: the challenge in the prompt
// (an empty prompt when its text cannot be made), the initial answer, no
// keychain lookup or offer.
void ask_challenge_response(TransferWindow* tw, const std::string& challenge, const std::string& initial,
                            std::function<void(const std::string&)> ok, std::function<void()> cancel);

// Puts the engine's prompt in place for the FTP login (start-up).
void InstallWindowChallengePrompt();
