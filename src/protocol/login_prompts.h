// What the FTP login asks of the transfer engine when a server sends a
// one-time-password challenge: show the challenge to the user of the
// transfer window whose poll step is running, and later read that window's
// answer. The transfer engine installs the real prompt at start-up; without
// one every challenge counts as cancelled.
#pragma once

#include "core/domain_error.h"

#include <memory>
#include <string>

struct ChallengeAnswer {
    bool answered = false;
    // {2, -128} when the user cancelled.
    DomainError error;
    // At most 99 bytes.
    std::string text;
};

class ChallengeResponsePrompt {
public:
    virtual ~ChallengeResponsePrompt() = default;
    // Shows "Enter response to challenge "%s":" for the current transfer
    // window; the window is polled when the user answers or cancels.
    virtual void AskChallengeResponse(const std::string& challenge) = 0;
    // The current transfer window's answer so far.
    virtual ChallengeAnswer CurrentAnswer() = 0;
};

// nullptr goes back to the default, which cancels every challenge.
void InstallChallengeResponsePrompt(std::shared_ptr<ChallengeResponsePrompt> prompt);

void ask_challenge_response(const std::string& challenge);
ChallengeAnswer CurrentChallengeAnswer();
