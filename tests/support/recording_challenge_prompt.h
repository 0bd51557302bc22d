// A challenge prompt for engine tests: records every challenge shown and
// answers it at once with the text the test gave (or cancels).
#pragma once

#include "platform/run_loop.h"
#include "protocol/login_prompts.h"

#include <memory>
#include <string>
#include <vector>

namespace test_support {

class RecordingChallengePrompt : public ChallengeResponsePrompt {
public:
    // Installs a new recorder and returns it.
    static std::shared_ptr<RecordingChallengePrompt> Install()
    {
        auto prompt = std::make_shared<RecordingChallengePrompt>();
        InstallChallengeResponsePrompt(prompt);
        return prompt;
    }

    // Answers at once: the window is polled as when the user answers.
    void AskChallengeResponse(const std::string& challenge) override
    {
        challenges.push_back(challenge);
        platform::RunLoop::Main().post([] {});
    }
    ChallengeAnswer CurrentAnswer() override
    {
        if (challenges.empty()) return {};
        return cancel ? ChallengeAnswer{true, {kErrorDomainMacOS, -128}, {}} : ChallengeAnswer{true, {}, answer};
    }

    std::vector<std::string> challenges;
    std::string answer;
    bool cancel = false;
};

}  // namespace test_support
