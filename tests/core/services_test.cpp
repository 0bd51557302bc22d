// The services the core reaches above itself: without an installed one the
// quiet defaults answer safely; an installed one takes every call until
// nullptr puts the default back.
#include "core/services_alerts.h"
#include "core/services_notifications.h"
#include "core/services_text_window.h"
#include "support/headless_services.h"

#include <gtest/gtest.h>

namespace {

void ExpectQuietDefaults()
{
    EXPECT_FALSE(RunOKCancelAlert("Disconnect?", std::nullopt, "Disconnect", std::nullopt, std::nullopt))
        << "a question nobody can see gets the safe answer";
    EXPECT_FALSE(WindowCanTakeSheet(nullptr));
    bool completed = false;
    ErrorAlertSheet(nullptr, "It failed", std::string("why"), std::nullopt, [&] { completed = true; });
    EXPECT_TRUE(completed) << "whoever waits for the sheet goes on";
    TextWindowRef window;
    TextWindowRef::Open(window, "Transcript", false, true);
    EXPECT_FALSE(window) << "no windows in this process";
    TextWindowRef::Append(window, "text", 4);  // nothing to append to, and no failure
}

TEST(Services, QuietDefaultsAnswerUntilAServiceIsInstalledAndAgainAfterwards)
{
    // Test programs start with the recorders installed; take them away first.
    InstallAlerts(nullptr);
    InstallTextWindows(nullptr);
    InstallNotifications(nullptr);
    ExpectQuietDefaults();

    test_support::InstallHeadlessServices();
    test_support::AnswerOKCancelAlerts(true);
    EXPECT_TRUE(RunOKCancelAlert("Disconnect?", std::nullopt, "Disconnect", std::nullopt, std::nullopt));
    ASSERT_EQ(test_support::RecordedAlerts().size(), 1u);
    TextWindowRef window;
    TextWindowRef::Open(window, "Transcript", false, true);
    EXPECT_TRUE(window);

    InstallAlerts(nullptr);
    InstallTextWindows(nullptr);
    InstallNotifications(nullptr);
    ExpectQuietDefaults();
    EXPECT_EQ(test_support::RecordedAlerts().size(), 1u) << "the recorder no longer hears the calls";
}

// A handle is good only while the text windows that made it are installed:
// a window of others never reaches the ones installed now.
TEST(Services, ATextWindowHandleHoldsNothingWhileOtherTextWindowsAreInstalled)
{
    test_support::InstallHeadlessServices();
    TextWindowRef window;
    TextWindowRef::Open(window, "h.example.com messages", true, false);
    ASSERT_TRUE(window);
    TextWindowRef::Append(window, "220 Ready\r", 10);

    InstallTextWindows(nullptr);
    EXPECT_FALSE(window);
    EXPECT_EQ(window.controller(), nullptr);
    TextWindowRef::Append(window, "lost\r", 5);  // nothing to append to, and no failure

    test_support::InstallHeadlessServices();
    ASSERT_TRUE(window) << "the windows that made it are back";
    EXPECT_EQ(test_support::TextWindowState(window)->text, "220 Ready\r");
}

}  // namespace
