// Answers to the scripted requests that wait for a command's end: the
// downloaded files as the reply, a failure's text and number, and one
// resumption per event even when two partner windows hold it.
#include "engine/documents/apple_event_replies.h"

#include "engine/commands/command_start.h"
#include "engine/commands/command_steps.h"
#include "engine/commands/commands.h"
#include "engine/window/idle.h"
#include "engine/services/suspended_events.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_window_test.h"
#include "support/test_home.h"
#include "system/apple_event_descriptor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace test_support;

namespace {

constexpr AEKeyword kDirect = MakeDescType("----");
constexpr AEKeyword kErrorString = MakeDescType("errs");
constexpr AEKeyword kErrorNumber = MakeDescType("errn");
constexpr DomainError kRefused{kErrorDomainMacOS, -30000};

// The application's suspended events: each id has a reply and is resumed
// as the shell resumes it (the error number, and a standard text when the
// reply has no error string yet).
class RecordingSuspendedEvents : public SuspendedAppleEvents {
public:
    AEDesc* SuspendedEventReply(uint64_t id) override
    {
        auto found = replies.find(id);
        return found != replies.end() ? &found->second : nullptr;
    }
    uint32_t SuspendedEventClass(uint64_t id) override { return replies.count(id) ? MakeDescType("aevt") : 0; }
    void ResumeSuspendedAppleEvent(uint64_t id, int32_t code) override
    {
        AEDesc* reply = SuspendedEventReply(id);
        if (code != 0 && reply != nullptr && reply->IsRecord()) {
            AEDesc number;
            CreateIntegerDesc(code, typeSInt32, number);
            reply->Put(kErrorNumber, number);
            if (reply->Find(kErrorString) == nullptr) reply->Put(kErrorString, AEDesc(typeUTF8Text, "standard"));
        }
        resumed.emplace_back(id, code);
    }
    std::map<uint64_t, AEDesc> replies;
    std::vector<std::pair<uint64_t, int32_t>> resumed;
};

class AppleEventRepliesTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallCommandSteps(std::make_unique<CommandSteps>());  // the engine's own resumption
        auto events = std::make_unique<RecordingSuspendedEvents>();
        this->events = events.get();
        InstallSuspendedAppleEvents(std::move(events));
        this->events->replies[7] = AEDesc::MakeRecord(MakeDescType("aevt"));
        tw->suspended_event = 7;
        tw->mAnnex->success_continuation = [this](TransferWindow*) { ++successes; };
    }
    void TearDown() override
    {
        InstallSuspendedAppleEvents(nullptr);
        EngineWindowTest::TearDown();
    }
    std::filesystem::path Downloaded(const std::string& name)
    {
        const auto file = folder / name;
        std::ofstream(file) << name;
        tw->mAnnex->downloaded_files.push_back(file);
        return file;
    }
    std::string Text(uint64_t id, AEKeyword keyword)
    {
        const AEDesc* item = events->replies[id].Find(keyword);
        return item != nullptr ? item->Data() : std::string();
    }

    RecordingSuspendedEvents* events = nullptr;
    std::filesystem::path folder = MakeScratchFolder("replies");
    int successes = 0;
};

TEST_F(AppleEventRepliesTest, DownloadedFilesAnswerTheRequestOnceTheWindowIsIdle)
{
    const auto first = Downloaded("first.txt");
    const auto second = Downloaded("second.txt");
    set_state(tw, WindowState::GET_RETRIEVING);
    reply_suspended_apple_event(tw);
    EXPECT_TRUE(events->resumed.empty());
    EXPECT_EQ(successes, 0);

    go_idle(tw, true);
    ASSERT_EQ(events->resumed.size(), 1u);
    EXPECT_EQ(events->resumed[0], std::make_pair(uint64_t(7), 0));
    EXPECT_EQ(tw->suspended_event, 0u);

    const AEDesc* files = events->replies[7].Find(kDirect);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->Count(), 2u);
    EXPECT_EQ(files->Item(1)->Type(), typeFileURL);
    EXPECT_NE(files->Item(1)->Data().find("first.txt"), std::string::npos);
    EXPECT_NE(files->Item(2)->Data().find("second.txt"), std::string::npos);
    EXPECT_EQ(events->replies[7].Find(kErrorNumber), nullptr);
}

TEST_F(AppleEventRepliesTest, RequestWithoutReplyGetsNoParametersAndTheCommandGoesOn)
{
    events->replies[7] = AEDesc();  // the sender wants no reply
    Downloaded("one.txt");
    reply_suspended_apple_event(tw);
    EXPECT_EQ(successes, 1);
    resume_apple_event(tw, kRefused);
    EXPECT_TRUE(events->replies[7].IsNull());
    ASSERT_EQ(events->resumed.size(), 1u);  // resumed all the same, with the code
    EXPECT_EQ(events->resumed[0].second, kRefused.GetCode());
}

TEST_F(AppleEventRepliesTest, FailureAnswersWithItsTextAndNumber)
{
    resume_apple_event(tw, kRefused);
    ASSERT_EQ(events->resumed.size(), 1u);
    EXPECT_FALSE(Text(7, kErrorString).empty());
    EXPECT_NE(Text(7, kErrorString), "standard");  // the engine's own text
    ASSERT_NE(events->replies[7].Find(kErrorNumber), nullptr);
    EXPECT_EQ(events->replies[7].Find(kDirect), nullptr);
}

TEST_F(AppleEventRepliesTest, PartnerWindowsResumeTheirSharedRequestOnce)
{
    TransferWindow* partner = OpenTestWindow();
    ASSERT_NE(partner, nullptr);
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        events->resumed.clear();
        events->replies[7] = AEDesc::MakeRecord(MakeDescType("aevt"));
        tw->suspended_event = partner->suspended_event = 7;
        EXPECT_FALSE(IsSuspendedEventUnshared(tw));

        resume_apple_event(tw, failing ? kRefused : DomainError());
        // Without an error the partner answers; an error answers at once.
        EXPECT_EQ(events->resumed.size(), failing ? 1u : 0u);
        EXPECT_EQ(partner->suspended_event, failing ? 0u : 7u);
        resume_apple_event(partner, DomainError());
        ASSERT_EQ(events->resumed.size(), 1u);
        EXPECT_EQ(events->resumed[0].second, failing ? kRefused.GetCode() : 0);
    }
    CloseTestWindow(partner);
}

TEST_F(AppleEventRepliesTest, RefusedCommandAnswersWithTheRefusal)
{
    // An upload without local files, on a connected window that needs no
    // listing first: refused with paramErr as it starts.
    tw->info_valid = tw->work_dir_valid = tw->file_list_valid = true;
    SetTextField(tw->list_dir, tw->work_dir);
    tw->cur_cmd = cmd_Put;
    tw->local_files.clear();
    EXPECT_EQ(do_command_now(tw), -50);
    ASSERT_EQ(events->resumed.size(), 1u);
    EXPECT_EQ(events->resumed[0], std::make_pair(uint64_t(7), -50));
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
}

}  // namespace
