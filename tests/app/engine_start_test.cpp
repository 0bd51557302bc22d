// The engine's part of start-up: the table of windows exists afterwards,
// and the application becoming active (as the application delegate hears
// of it) steps the windows that wait for the user's attention, and only
// those.
#include "app/engine_start.h"

#include "engine/window/transfer_window.h"
#include "support/engine/engine_fakes.h"
#include "ui/shell/app_delegate.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <set>

using namespace test_support;

namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "engine_start_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

TEST(EngineStartTest, ActivationStepsTheWindowsThatWaitForAttention)
{
    EnsureApplication();
    EngineFakes fakes = InstallEngineFakes();
    app::StartEngine();
    ASSERT_NE(twinds, nullptr);
    TransferWindow* waiting = OpenTestWindow();
    TransferWindow* other = OpenTestWindow();
    ASSERT_TRUE(waiting && other);
    waiting->awaiting_attention = true;
    std::set<TransferWindow*> stepped;
    fakes.glue->onRunNextQueuedCommand = [&](TransferWindow* tw) { stepped.insert(tw); };
    RunPendingWork();
    stepped.clear();

    LudraAppDelegate& delegate = LudraAppDelegate::Shared();
    delegate.ApplicationDidResignActive();
    RunPendingWork();
    EXPECT_TRUE(stepped.empty());
    delegate.ApplicationDidBecomeActive();
    RunPendingWork();
    EXPECT_EQ(stepped, (std::set<TransferWindow*>{waiting}));

    CloseTestWindow(waiting);
    CloseTestWindow(other);
    RunPendingWork();
    UninstallEngineFakes();
}

}  // namespace
