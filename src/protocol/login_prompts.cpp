/*
 * Passes a login's challenge, and the later question about its answer, to one shared prompt
 * object, which starts out as the cancelling default.
 */
#include "protocol/login_prompts.h"

#include "core/transcript.h"

namespace {

// Without a transfer engine no one can answer: the challenge is cancelled.
class CancellingPrompt : public ChallengeResponsePrompt {
public:
    void AskChallengeResponse(const std::string&) override
    {
        tprintf("No transfer window can answer the server's challenge\n");
    }
    // answered is already true, so a caller waiting for an answer gets the cancellation at its
    // first look.
    ChallengeAnswer CurrentAnswer() override { return {true, {kErrorDomainMacOS, -128}, {}}; }
};

std::shared_ptr<ChallengeResponsePrompt>& InstalledPrompt()
{
    static std::shared_ptr<ChallengeResponsePrompt> prompt = std::make_shared<CancellingPrompt>();
    return prompt;
}

}  // namespace

void InstallChallengeResponsePrompt(std::shared_ptr<ChallengeResponsePrompt> prompt)
{
    // Replacing null here lets both forwarding functions call through the pointer unchecked.
    InstalledPrompt() = prompt ? std::move(prompt) : std::make_shared<CancellingPrompt>();
}

void ask_challenge_response(const std::string& challenge)
{
    InstalledPrompt()->AskChallengeResponse(challenge);
}

ChallengeAnswer CurrentChallengeAnswer()
{
    return InstalledPrompt()->CurrentAnswer();
}
