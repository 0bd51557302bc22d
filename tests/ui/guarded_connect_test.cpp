/*
 * Checks that exceptions thrown in callbacks wrapped by GuardedConnect or Guarded reach the run
 * loop's exception reporter and not the code that fired the signal. The fixture collects the
 * reported messages in order, and the test compares them after a direct signal and after a zero
 * timer.
 */
#include "ui/guarded_connect.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class GuardedConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_test::EnsureApplication();
        // The reporter captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        platform::RunLoop::SetExceptionReporter([this](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                reported.push_back(error.what());
            }
        });
    }
    void TearDown() override { platform::RunLoop::SetExceptionReporter(nullptr); }

    std::vector<std::string> reported;
};

TEST_F(GuardedConnectTest, AnExceptionInACallbackIsReportedAndStopsThere)
{
    QAction action;
    bool checkedSeen = false;
    GuardedConnect(&action, &QAction::triggered, &action, [] { throw std::runtime_error("no arguments"); });
    GuardedConnect(&action, &QAction::triggered, &action, [&](bool checked) {
        checkedSeen = checked;
        throw std::runtime_error("with the argument");
    });
    action.setCheckable(true);
    EXPECT_NO_THROW(action.trigger());
    EXPECT_TRUE(checkedSeen) << "the signal's argument reaches a callback that takes it";
    // Both messages arrive, so the first callback's exception does not keep the second from
    // running.
    EXPECT_EQ(reported, (std::vector<std::string>{"no arguments", "with the argument"}));

    QTimer::singleShot(0, Guarded([] { throw std::runtime_error("later"); }));
    // The timer's callback runs only once events are processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported.back(), "later");
}

}  // namespace
