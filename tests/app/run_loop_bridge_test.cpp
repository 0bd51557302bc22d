#include "app/run_loop_bridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;

namespace {

std::chrono::microseconds ThreadCpuTime()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto toMicroseconds = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return toMicroseconds(usage.ru_utime) + toMicroseconds(usage.ru_stime);
}

// One application for the whole program, without a display.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "run_loop_bridge_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// A Qt event loop as the program's main loop, with the bridge in place and a
// time limit so a broken bridge fails the test instead of hanging it.
class RunLoopBridgeTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        qtLoop = std::make_unique<QEventLoop>();
        bridge = std::make_unique<app::RunLoopBridge>();
    }
    void TearDown() override
    {
        bridge.reset();
        qtLoop.reset();
    }

    // Runs the Qt loop until quitQt() or 5 s; true when quitQt() ended it.
    bool runQt()
    {
        QTimer::singleShot(5000, qtLoop.get(), [this] { qtLoop->exit(1); });
        return qtLoop->exec() == 0;
    }
    void quitQt() { qtLoop->exit(0); }

    RunLoop& loop = RunLoop::Main();
    std::unique_ptr<QEventLoop> qtLoop;
    std::unique_ptr<app::RunLoopBridge> bridge;
};

struct SocketPair {
    int ends[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0); }
    ~SocketPair()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
};

}  // namespace

TEST_F(RunLoopBridgeTest, QtLoopRunsPlatformWatchesTimersAndWorkFromOtherThreads)
{
    SocketPair pair;
    std::vector<std::string> seen;
    const auto note = [&](const char* what) {
        seen.push_back(what);
        if (seen.size() == 3) quitQt();
    };
    const RunLoop::WatchId watch = loop.addWatch(pair.ends[0], RunLoop::Readable, [&](uint32_t) {
        char buffer[16];
        while (::read(pair.ends[0], buffer, sizeof buffer) > 0) {
        }
        note("watch");
    });
    loop.addTimer(30ms, {}, [&] { note("timer"); });
    std::thread poster([&] {
        ASSERT_EQ(::write(pair.ends[1], "x", 1), 1);
        loop.post([&] { note("posted"); });
    });
    const bool quit = runQt();
    poster.join();
    loop.removeWatch(watch);
    ASSERT_TRUE(quit);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"posted", "timer", "watch"}));
}

// A watch's callback shows a modal dialog while its socket stays readable:
// platform work goes on under the dialog's loop, the watch is not re-entered
// and the dialog's loop does not spin on the ready socket.
TEST_F(RunLoopBridgeTest, ModalDialogInsideAPlatformCallbackKeepsPlatformWorkRunning)
{
    SocketPair pair;
    ASSERT_EQ(::write(pair.ends[1], "x", 1), 1);
    int watchCalls = 0;
    int ticks = 0;
    bool postedRan = false;
    std::chrono::microseconds dialogCpu{};
    const RunLoop::WatchId watch = loop.addWatch(pair.ends[0], RunLoop::Readable, [&](uint32_t) {
        if (++watchCalls > 1) return;
        QDialog dialog;
        const RunLoop::TimerId ticker = loop.addTimer(0ms, 10ms, [&] { ++ticks; });
        loop.post([&] { postedRan = true; });
        loop.addTimer(400ms, {}, [&] { dialog.accept(); });
        const auto cpuBefore = ThreadCpuTime();
        dialog.exec();
        dialogCpu = ThreadCpuTime() - cpuBefore;
        loop.cancelTimer(ticker);
        quitQt();
    });
    const bool quit = runQt();
    loop.removeWatch(watch);
    ASSERT_TRUE(quit);
    EXPECT_EQ(watchCalls, 1);
    EXPECT_TRUE(postedRan);
    EXPECT_GE(ticks, 5);
    EXPECT_LT(dialogCpu, 200ms);
}

// Qt code that runs under a modal dialog opened by a platform callback posts
// platform work: it runs under the dialog, with no platform source busy.
TEST_F(RunLoopBridgeTest, WorkPostedByQtCodeUnderAModalDialogRuns)
{
    SocketPair pair;
    ASSERT_EQ(::write(pair.ends[1], "x", 1), 1);
    bool postedRan = false;
    bool timedOut = false;
    const RunLoop::WatchId watch = loop.addWatch(pair.ends[0], RunLoop::Readable, [&](uint32_t) {
        char byte;
        while (::read(pair.ends[0], &byte, 1) > 0) {
        }
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            loop.post([&] {
                postedRan = true;
                dialog.accept();
            });
        });
        const RunLoop::TimerId limit = loop.addTimer(5s, {}, [&] {
            timedOut = true;
            dialog.reject();
        });
        dialog.exec();
        loop.cancelTimer(limit);
        quitQt();
    });
    const bool quit = runQt();
    loop.removeWatch(watch);
    ASSERT_TRUE(quit);
    EXPECT_TRUE(postedRan);
    EXPECT_FALSE(timedOut);
}

// Engine code waits in a nested platform level; Qt's events keep coming.
TEST_F(RunLoopBridgeTest, NestedPlatformLevelKeepsQtEventsFlowing)
{
    struct Case {
        const char* name;
        bool endedByPlatformStop;  // else by a runUntil predicate that a Qt timer satisfies
    };
    for (const Case c : {Case{"predicate set by a Qt timer", false}, Case{"stop() from a platform timer", true}}) {
        SCOPED_TRACE(c.name);
        bool qtTimerFired = false;
        bool levelResult = false;
        int levelSeen = 0;
        loop.post([&] {
            QTimer::singleShot(20, [&] { qtTimerFired = true; });
            if (c.endedByPlatformStop) {
                loop.addTimer(60ms, {}, [&] {
                    levelSeen = loop.nestingLevel();
                    loop.stop();
                });
                loop.run();
                levelResult = true;
            } else {
                levelResult = loop.runUntil([&] { return qtTimerFired; }, 5s);
                levelSeen = 1;
            }
            quitQt();
        });
        ASSERT_TRUE(runQt());
        EXPECT_TRUE(levelResult);
        EXPECT_TRUE(qtTimerFired);
        EXPECT_EQ(levelSeen, 1);
        EXPECT_EQ(loop.nestingLevel(), 0);
    }
}
