// The windows' poll requests under Qt's loop, as the program runs them:
// while one window's step shows a real modal message box (closed by a
// timer), another window's request arrives; it is not stepped inside the
// modal loop, it is stepped once after the step ends, and the process
// does not spin meanwhile (its CPU time over the modal is printed).
#include "app/run_loop_bridge.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "support/engine/engine_fakes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace test_support;

namespace {

// utime + stime of /proc/self/stat, in seconds.
double ProcessCPUSeconds()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) user = std::stoull(field);
        if (index == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

TEST(PollPortUnderQt, AnotherWindowsRequestDuringAModalStepRunsOnceAfterIt)
{
    static int argc = 1;
    static char name[] = "poll_port_bridge_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::RunLoopBridge bridge;
    EngineFakes fakes = InstallEngineFakes();
    // The engine's own clock: its wake-ups are run-loop timers, as in the program.
    InstallEngineClock(std::make_unique<EngineClock>());
    TransferWindow* modalWindow = OpenTestWindow();
    TransferWindow* other = OpenTestWindow();
    RunPendingWork();

    int otherSteps = 0;
    int otherStepsDuringModal = -1;
    int modalSteps = 0;
    double modalCPU = 0, modalWall = 0;
    fakes.glue->onRunNextQueuedCommand = [&](TransferWindow* window) {
        if (window == other) {
            ++otherSteps;
            return;
        }
        if (++modalSteps != 1) return;
        // The other window's request arrives while the box is up.
        poll_soon(other);
        QMessageBox box(QMessageBox::Information, "Question", "A step asks something.");
        box.setObjectName("stepQuestion");
        QTimer::singleShot(1000, &box, [&box] { box.done(QMessageBox::Ok); });
        const double cpuBefore = ProcessCPUSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        box.exec();
        modalWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        modalCPU = ProcessCPUSeconds() - cpuBefore;
        otherStepsDuringModal = otherSteps;
    };
    poll_soon(modalWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherSteps >= 1; }, 30000));
    // Turns enough for a further (wrong) step to show.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
        RunPendingWork();
    }
    EXPECT_EQ(otherStepsDuringModal, 0) << "no step inside the modal loop";
    EXPECT_EQ(otherSteps, 1) << "one step after the modal step";
    EXPECT_EQ(modalSteps, 1);
    std::printf("CPU time over the modal step: %.3f s of %.3f s\n", modalCPU, modalWall);

    fakes.glue->onRunNextQueuedCommand = nullptr;
    CloseTestWindow(other);
    CloseTestWindow(modalWindow);
    RunPendingWork();
    UninstallEngineFakes();
}

}  // namespace
