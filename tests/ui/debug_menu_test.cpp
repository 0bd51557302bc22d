// The Debug menu: its items reach the handler's actions, the toggle shows
// and hides it, and each failure path leaves the trace report it exists to
// produce (the ways of ending the process run in death tests).
#include "ui/debug_menu.h"

#include "core/exception_logging.h"
#include "core/logging.h"
#include "core/report_files.h"
#include "support/debug_services_recorder.h"
#include "ui/ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Whether a trace report holds the text, as it is or with the characters
// beyond ASCII written as \uXXXX escapes of their UTF-16 units.
bool ReportHolds(const std::string& report, const char* text)
{
    std::string escaped;
    for (char16_t unit : QString::fromUtf8(text).toStdU16String()) {
        if (unit < 0x80) {
            escaped += char(unit);
        } else {
            escaped += QString::asprintf("\\u%04x", unsigned(unit)).toStdString();
        }
    }
    return report.find(text) != std::string::npos || report.find(escaped) != std::string::npos;
}

QAction* ItemTitled(QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title) return action;
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

// Death tests run before every other test, while no Qt application (and
// none of its threads) exists yet: each forks and ends the child its way.
TEST(DebugMenuDeathTest, EachWayOfEndingTheProcessLeavesItsTraceReport)
{
    // The fast style forks and carries on in the child from this point without running the test
    // program again from its start, so the child inherits the state as it is here.
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        const char* name;
        void (DebugMenuHandler::*action)();
        ::testing::ExitedWithCode exitedWith;
        // When this is false the child is expected to die from SIGABRT, and the exitedWith value
        // of that row is not read.
        bool exits;
        const char* reportHolds;
    } cases[] = {
        {"exit", &DebugMenuHandler::debugExit, ::testing::ExitedWithCode(70), true, "Exiting due to exit()"},
        {"terminate", &DebugMenuHandler::debugTerminate, ::testing::ExitedWithCode(0), false,
         "Exiting due to terminate()"},
        {"uncaught", &DebugMenuHandler::debugUncaughtException, ::testing::ExitedWithCode(0), false,
         "\U0001F4A5\U0001F4A3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is taken in the parent before the fork. Reports written by the child stay on
        // disk after it ends, so the difference between the two lists is what the child left
        // behind.
        const auto before = core_test::WrittenReports();
        // This body runs only in the child, so the logging setup and the exception handlers it
        // installs do not reach the parent or later tests.
        auto run = [&c] {
            Utilities::Logging::shared().setup();
            InitializeExceptionLogging();
            DebugMenuHandler handler;
            (handler.*c.action)();
        };
        if (c.exits) {
            EXPECT_EXIT(run(), c.exitedWith, "");
        } else {
            EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGABRT), "");
        }
        const auto added = core_test::NewReports(before);
        ASSERT_EQ(added.size(), 1u);
        const std::string report = core_test::FileText(added.front());
        EXPECT_TRUE(ReportHolds(report, c.reportHolds)) << report;
    }
}

class DebugMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::EnsureApplication(); }
    void SetUp() override { test_support::InstallDebugServicesRecorder(); }
};

TEST_F(DebugMenuTest, CaughtExceptionWritesOneReportAndTheProgramGoesOn)
{
    const auto before = core_test::WrittenReports();
    DebugMenuHandler handler;
    // The exception must be caught inside this call: if it escaped, the test would fail here
    // before the reports are counted.
    handler.debugCaughtException();
    const auto added = core_test::NewReports(before);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(ReportHolds(core_test::FileText(added.front()), "\U0001F4A5"));
}

TEST_F(DebugMenuTest, ToggleTwiceLeavesTheItemAsItWas)
{
    // Both starting states are tried, because a toggle that could only show or only hide would
    // pass with one of them.
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        QAction item("Debug");
        item.setVisible(visible);
        DebugMenuHandler handler;
        handler.setMenuItem(&item);
        handler.toggleDebugMenu();
        EXPECT_EQ(item.isVisible(), !visible);
        handler.toggleDebugMenu();
        EXPECT_EQ(item.isVisible(), visible);
    }
}

TEST_F(DebugMenuTest, AddedMenuStartsHiddenAndItsItemsReachTheServices)
{
    QMenuBar menuBar;
    DebugMenuHandler handler;
    // One call creates the menu, puts its item in the bar and gives both to the handler, which is
    // checked below from both sides: from the handler and from the returned item.
    QAction* debugItem = AddDebugMenu(menuBar, handler);
    ASSERT_NE(debugItem, nullptr);
    EXPECT_FALSE(debugItem->isVisible());
    EXPECT_EQ(handler.menuItem(), debugItem);
    ASSERT_NE(handler.menu(), nullptr);
    EXPECT_EQ(QMenu::menuInAction(debugItem), handler.menu());
    EXPECT_EQ(handler.menu()->actions().size(), 6);

    ItemTitled(*handler.menu(), "Resume All Transfer Windows")->trigger();
    ItemTitled(*handler.menu(), "Crash Now")->trigger();
    // One call on each counter shows that the two items are wired to different services. The item
    // about resuming windows is counted as dumpTransferWindows.
    EXPECT_EQ(test_support::RecordedDebugServiceCalls().dumpTransferWindows, 1);
    EXPECT_EQ(test_support::RecordedDebugServiceCalls().testCrash, 1);

    // The list is taken only now, so that anything written during the two triggers above is not
    // counted for the item tested next.
    const auto before = core_test::WrittenReports();
    ItemTitled(*handler.menu(), "Throw Caught Exception")->trigger();
    EXPECT_EQ(core_test::NewReports(before).size(), 1u);
}

TEST_F(DebugMenuTest, HandlerKeepsAnUnparentedMenuAliveUntilItGoes)
{
    // A QPointer turns null when its object is destroyed, so the test can ask after the menu once
    // the handler is gone.
    QPointer<QMenu> menu = new QMenu("Debug");
    QMenuBar menuBar;
    {
        DebugMenuHandler handler;
        // addMenu with an existing menu does not take ownership, so the bar would not delete this
        // one. The item is set before awakeFromNib, after which the handler knows the menu behind
        // it.
        handler.setMenuItem(menuBar.addMenu(menu));
        handler.awakeFromNib();
        EXPECT_EQ(handler.menu(), menu.data());
    }
    EXPECT_TRUE(menu.isNull());
    // The item in the bar belongs to the menu, so destroying the menu takes the item out of the
    // bar as well.
    EXPECT_TRUE(menuBar.actions().isEmpty());
}

}  // namespace
