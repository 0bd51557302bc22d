/*
 * Checks two links between the program and Qt: an exception that reaches the outermost catch ends
 * in an alert with text, and ApplicationIsInBackground tracks Qt's application state.
 */
#include "app/application.h"
#include "core/error.h"
#include "core/error_handler.h"
#include "core/services_alerts.h"
#include "core/throw_with_backtrace.h"
#include "ui/application_state.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

TEST(MainErrorHandler, AnEscapedExceptionIsShownToTheUser)
{
    // The program links the application's own alerts.
    ui_test::EnsureApplication();
    ScopedErrorHandler mainErrorHandler{ErrorHandler(app::MainErrorHandlerCallback)};
    // Set up before the throw, since the alert comes up inside HandleCurrentException and needs an
    // answer for that call to return.
    auto seen = ui_test::AnswerNextModalAlert("OK");
    try {
        ThrowWithBacktrace(OSError(-43));
    } catch (...) {
        HandleCurrentException();
    }
    ASSERT_TRUE(seen->seen) << "the outermost handler shows an alert";
    EXPECT_FALSE(seen->text.isEmpty());
}

TEST(ApplicationState, TheBackgroundFlagFollowsQt)
{
    ui_test::EnsureApplication();
    FollowApplicationState();
    // The flag must be right as soon as following starts, before a change is signalled.
    EXPECT_EQ(ApplicationIsInBackground, QGuiApplication::applicationState() != Qt::ApplicationActive);
    for (const auto& [state, background] : {std::pair{Qt::ApplicationInactive, true},
                                            std::pair{Qt::ApplicationActive, false},
                                            std::pair{Qt::ApplicationHidden, true},
                                            std::pair{Qt::ApplicationActive, false}}) {
        // Emitting the signal by hand needs no real focus change. Active comes twice, to check the
        // return from both Inactive and Hidden.
        emit qGuiApp->applicationStateChanged(state);
        EXPECT_EQ(ApplicationIsInBackground, background) << state;
    }
}

}  // namespace
