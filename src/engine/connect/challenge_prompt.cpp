/*
 * Asks the user for the response to a login challenge and hands it back by polling.
 * AskChallengeResponse puts a sheet on the current transfer window, whose callbacks fill that
 * window's answer slot through store_answer or cancel_answer; CurrentAnswer then reads the slot
 * for whoever polls it.
 */
#include "engine/connect/challenge_prompt.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/connect/connect.h"
#include "engine/services/window_glue.h"
#include "engine/window/current_window.h"
#include "engine/window/transfer_window.h"
#include "protocol/login_prompts.h"

#include <boost/format.hpp>

#include <memory>

namespace {

constexpr DomainError kCancelled{kErrorDomainMacOS, -128};

// The prompt reaches the window by its id: the sheet may outlive it.
class WindowChallengePrompt final : public ChallengeResponsePrompt {
public:
    void AskChallengeResponse(const std::string& challenge) override
    {
        TransferWindow* tw = GetCurrentTransferWindow();
        if (tw == nullptr) return;
        const uint32_t id = tw->window_id;
        ask_challenge_response(
            tw, challenge, std::string(),
            [id](const std::string& text) {
                if (TransferWindow* window = TransferWindowFromID(id)) store_answer(window, text);
            },
            [id] {
                if (TransferWindow* window = TransferWindowFromID(id)) cancel_answer(window);
            });
    }
    ChallengeAnswer CurrentAnswer() override
    {
        const TransferWindow* tw = GetCurrentTransferWindow();
        // With no current window the question counts as cancelled, so a caller that polls does not
        // wait for an answer that cannot come.
        if (tw == nullptr) return {true, kCancelled, {}};
        if (!tw->answered) return {};
        return {true, tw->answer_result, tw->answer_text};
    }
};

}  // namespace

void ask_challenge_response(TransferWindow* tw, const std::string& challenge, const std::string& initial,
                            std::function<void(const std::string&)> ok, std::function<void()> cancel)
{
    // Emptied before the sheet appears, or the answer to an earlier question would be taken for
    // this one.
    empty_answer_slot(tw);
    std::string prompt;
    // A translation that lacks the %s makes boost::format throw when the challenge is fed in; the
    // sheet is still shown then.
    try {
        boost::format text(LocalizedString("Enter response to challenge \"%s\":",
                                           "One-time password challenge prompt; %s = the challenge"));
        text % challenge;
        prompt = text.str();
    } catch (...) {
        LogCurrentException();
    }
    AskPasswordForCurrentServer(tw, std::string(), prompt, initial, false, false, std::move(ok), std::move(cancel));
}

void InstallWindowChallengePrompt()
{
    InstallChallengeResponsePrompt(std::make_shared<WindowChallengePrompt>());
}
