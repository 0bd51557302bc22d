// The idle lock is held while any window works, and a closing window's
// release never stops the rest of its clean-up.
#include "engine/window/sleep_prevention.h"

#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace test_support;

namespace {

class FailingRelease : public RecordingIdleInhibitor {
public:
    void Release() override { throw std::runtime_error("bus gone"); }
};

TEST(SleepPrevention, TheLockIsHeldWhileAnyWindowWorks)
{
    InstallEngineFakes();
    TransferWindow* one = OpenTestWindow();
    TransferWindow* two = OpenTestWindow();
    set_state(one, WindowState::IDLE);
    set_state(two, WindowState::IDLE);
    EngineCalls().clear();

    set_state(one, WindowState::GET_RETRIEVING);
    set_state(two, WindowState::PUT_SENDING);
    set_state(one, WindowState::IDLE);
    EXPECT_EQ(EngineCallsStartingWith("IdleInhibitor"), std::vector<std::string>{"IdleInhibitor::Acquire"});
    set_state(two, WindowState::IDLE);
    EXPECT_EQ(EngineCallsStartingWith("IdleInhibitor"),
              (std::vector<std::string>{"IdleInhibitor::Acquire", "IdleInhibitor::Release"}));
    CloseTestWindow(one);
    CloseTestWindow(two);
    UninstallEngineFakes();
}

TEST(SleepPrevention, AFailedReleaseLeavesTheWindowsCleanUpToRun)
{
    InstallEngineFakes();
    InstallIdleInhibitor(std::make_unique<FailingRelease>());
    TransferWindow* tw = OpenTestWindow();
    set_state(tw, WindowState::GET_RETRIEVING);
    const uint32_t id = tw->window_id;
    CloseTestWindow(tw);
    EXPECT_NE(tw->window_id, id);  // the slot was constructed afresh
    EXPECT_FALSE(tw->prevent_sleep);
    EXPECT_EQ(tw->power_port, nullptr);
    UninstallEngineFakes();
}

}  // namespace
