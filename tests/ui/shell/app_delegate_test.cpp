// The application delegate: the launch ends on the main loop's first turn
// (the flag cleared, a New Connection window opened, the held-back work
// run), reopening with no window on screen, and the terminate steps that
// record whether the default shortcuts window was on screen, and a quit that
// unsaved shortcut lists hold back.
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/scoped_preference.h"
#include "ui/shell/app_delegate.h"
#include "ui/shell/launch_state.h"
#include "ui/shell/shortcut_windows_hook.h"
#include "ui/transfer/transfer_window_test_support.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

class OnScreenShortcutsWindow final : public ShortcutWindowsHook {
public:
    void PreloadDefaultShortcutsWindow() override {}
    bool DefaultShortcutsWindowExists() override { return true; }
    void ShowDefaultShortcutsWindow() override {}
    bool DefaultShortcutsWindowOnScreen() override { return true; }
    void ReloadDefaultShortcutsIfChanged() override {}
    int32_t ReloadDefaultShortcuts() override { return 0; }
    void OpenShortcutListDocument(const std::filesystem::path&) override {}
    void OpenUntitledShortcutList(const ShortcutCollectionSavedDataPtr&) override {}
    void NewShortcut() override {}
};

// Keeps every unsaved shortcut list open: the user cancelled.
class KeptShortcutLists final : public ShortcutWindowsHook {
public:
    void PreloadDefaultShortcutsWindow() override {}
    bool DefaultShortcutsWindowExists() override { return false; }
    void ShowDefaultShortcutsWindow() override {}
    bool DefaultShortcutsWindowOnScreen() override { return false; }
    void ReloadDefaultShortcutsIfChanged() override {}
    int32_t ReloadDefaultShortcuts() override { return 0; }
    void OpenShortcutListDocument(const std::filesystem::path&) override {}
    void OpenUntitledShortcutList(const ShortcutCollectionSavedDataPtr&) override {}
    void NewShortcut() override {}
    void ReviewUnsavedShortcutLists(std::function<void(bool quit)> reply) override
    {
        ++reviews;
        reply(false);
    }
    int reviews = 0;
};

size_t VisibleWindows() { return ApplicationWindows().size(); }

class AppDelegateTest : public ::testing::Test {
protected:
    // The delegate is one object for the run, and launching and the
    // terminate steps happen once in it: each case starts from a delegate
    // as at program start.
    void SetUp() override
    {
        LudraAppDelegate::Shared().ResetForTesting();
        SetApplicationLaunching(false);
        transfer_test::EnsureTransferWindows();
    }
    void TearDown() override
    {
        transfer_test::CloseAll();
        for (QWidget* window : ApplicationWindows()) window->hide();
        LudraAppDelegate::Shared().ResetForTesting();
    }
};

TEST_F(AppDelegateTest, TheTerminateStepsRecordTheShortcutsWindowAndRunOnce)
{
    test_support::ScopedPreference<bool> visible(ShortcutListVisible, false);
    InstallShortcutWindowsHook(std::make_shared<OnScreenShortcutsWindow>());
    LudraAppDelegate& delegate = LudraAppDelegate::Shared();
    EXPECT_EQ(delegate.ApplicationWillTerminate(), 0);
    EXPECT_TRUE(ShortcutListVisible.Get()) << "a minimised or visible shortcuts window counts as on screen";
    ShortcutListVisible.Set(false);
    delegate.ApplicationWillTerminate();
    EXPECT_FALSE(ShortcutListVisible.Get()) << "the steps run once";
    InstallShortcutWindowsHook(nullptr);
}

TEST_F(AppDelegateTest, AQuitWaitsForTheUnsavedShortcutListsAndACancelKeepsTheProgramRunning)
{
    auto lists = std::make_shared<KeptShortcutLists>();
    InstallShortcutWindowsHook(lists);
    LudraAppDelegate& delegate = LudraAppDelegate::Shared();
    for (int quit = 1; quit <= 2; ++quit) {
        delegate.ApplicationShouldTerminate();
        ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return lists->reviews == quit; }, 30s))
            << "a later Quit asks again";
    }
    InstallShortcutWindowsHook(nullptr);
}

TEST_F(AppDelegateTest, TheLaunchEndsOnTheFirstTurnAndOpensANewConnectionWindow)
{
    ShowConnectWindow.Set(true);
    SetApplicationLaunching(true);
    LudraAppDelegate& delegate = LudraAppDelegate::Shared();
    bool heldBack = false;
    delegate.WhenLaunchFinished([&] {
        EXPECT_FALSE(IsApplicationLaunching()) << "held-back work runs after the flag is cleared";
        EXPECT_EQ(TransferWindowsInOrder().size(), 1u) << "and after the first window opened";
        heldBack = true;
    });
    delegate.ApplicationWillFinishLaunching(*qApp);
    EXPECT_TRUE(IsApplicationLaunching()) << "nothing happens before the loop turns";
    EXPECT_TRUE(TransferWindowsInOrder().empty());
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return heldBack; }, 30s));
    EXPECT_EQ(TransferWindowsInOrder().size(), 1u);
    // Once launched, later work runs at once.
    bool later = false;
    delegate.WhenLaunchFinished([&] { later = true; });
    EXPECT_TRUE(later);
}

TEST_F(AppDelegateTest, ReopeningWithNoWindowOnScreen)
{
    LudraAppDelegate& delegate = LudraAppDelegate::Shared();
    ASSERT_EQ(VisibleWindows(), 0u);
    // Nothing on screen and "ShowConnectWindow" off: nothing opens.
    ShowConnectWindow.Set(false);
    delegate.HandleNoVisibleWindowActivationOrReopen();
    EXPECT_TRUE(TransferWindowsInOrder().empty());
    // On: a New Connection window.
    ShowConnectWindow.Set(true);
    delegate.HandleNoVisibleWindowActivationOrReopen();
    ASSERT_EQ(TransferWindowsInOrder().size(), 1u);
    TransferWindowController* window = TransferWindowsInOrder().front();
    // A visible window: nothing more.
    window->show();
    delegate.HandleNoVisibleWindowActivationOrReopen();
    EXPECT_EQ(TransferWindowsInOrder().size(), 1u);
    // Only a minimised one: it comes back instead of a new window.
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    delegate.ApplicationShouldHandleReopen();
    EXPECT_EQ(TransferWindowsInOrder().size(), 1u);
    EXPECT_FALSE(window->isMinimized());
}

}  // namespace
