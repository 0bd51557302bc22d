// Where windows open, as a person sees them (under a window manager too):
// each new transfer window steps down and right from the one before, the
// first one at the screen's corner, and the steps start again there before a
// window would pass the screen's edge; alerts (sheets or of the whole program) and
// the New Shortcut sheet stand centred over the window they belong to.
#include "core/services_alerts.h"
#include "transfer_window_harness.h"
#include "ui/ludra_controller.h"
#include "ui/shortcuts/shortcut_editor_window_controller.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_lifecycle.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using e2e::TransferWindowHarness;

// The frame, title bar included, once the window manager has framed it.
QRect Frame(const QWidget& window) { return window.frameGeometry(); }

bool CentredOver(const QWidget& sheet, const QWidget& window)
{
    const QPoint offset = Frame(sheet).center() - Frame(window).center();
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

std::string Describe(const QWidget& sheet, const QWidget& window)
{
    const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    return "sheet " + text(Frame(sheet)) + " over window " + text(Frame(window));
}

TransferWindowController* OpenWindow()
{
    TransferWindow* tw = nullptr;
    if (NewTransferWindow("placed", &tw) != 0) return nullptr;
    TransferWindowController* window = ControllerOf(tw);
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

class WindowPlacementTest : public ::testing::Test {
protected:
    void TearDown() override { e2e::CloseAllTransferWindows(); }

    // Once the program's next modal window is up: whether it stands
    // centred over the window, then closes it.
    void CloseModalOnceCentred(QWidget* window)
    {
        QTimer::singleShot(0, window, [this, window] {
            QWidget* modal = nullptr;
            const auto shown = [&] { return (modal = QApplication::activeModalWidget()) != nullptr && modal->isVisible(); };
            if (!QTest::qWaitFor(shown)) return;
            centred = QTest::qWaitFor([&] { return CentredOver(*modal, *window); });
            seen = Describe(*modal, *window);
            static_cast<QDialog*>(modal)->reject();
        });
    }

    TransferWindowHarness harness;
    bool centred = false;
    std::string seen;
};

TEST_F(WindowPlacementTest, NewWindowsCascadeInsideTheScreen)
{
    std::vector<TransferWindowController*> windows;
    for (int count = 0; count < 20; ++count) {
        TransferWindowController* window = OpenWindow();
        ASSERT_NE(window, nullptr);
        windows.push_back(window);
    }
    const QRect area = windows.front()->screen()->availableGeometry();
    EXPECT_EQ(Frame(*windows.front()).topLeft(), area.topLeft()) << "the cascade begins at the corner";
    int restarts = 0;
    for (size_t index = 0; index < windows.size(); ++index) {
        SCOPED_TRACE(index);
        const QRect frame = Frame(*windows[index]);
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        if (index == 0) continue;
        const QPoint step = frame.topLeft() - Frame(*windows[index - 1]).topLeft();
        if (frame.topLeft() == area.topLeft()) {
            ++restarts;
        } else {
            EXPECT_EQ(step, QPoint(30, 30));
        }
    }
    EXPECT_GE(restarts, 1) << "the cascade starts again inside the screen";
}

TEST_F(WindowPlacementTest, AlertsStandCentredOverTheirWindow)
{
    TransferWindowController* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const std::string explanation = "The server refused the listing with a long explanation of why it did so.";
    // An alert sheet of the window.
    QMessageBox* sheet =
        LudraController::ErrorAlertSheet(window, "The folder could not be listed.", explanation, std::nullopt, {});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_TRUE(QTest::qWaitFor([&] { return CentredOver(*sheet, *window); })) << Describe(*sheet, *window);
    sheet->done(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }));

    // An alert of the whole program, over the window the user works in.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    CloseModalOnceCentred(window);
    RunErrorAlert("The connection was lost.", explanation);
    EXPECT_TRUE(centred) << seen;
}

TEST_F(WindowPlacementTest, TheNewShortcutSheetStandsCentredOverItsWindow)
{
    TransferWindowController* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    CloseModalOnceCentred(window);
    EXPECT_EQ(NewShortcutInEditor(), nullptr);
    EXPECT_TRUE(centred) << seen;
}

}  // namespace
