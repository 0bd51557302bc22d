/*
 * Checks the run loop from outside: timers, descriptor watches, work posted from other threads,
 * nested levels and exceptions thrown by callbacks. Apart from the last test, which uses the
 * shared main loop, a test builds its own RunLoop and drives it on the test thread with runOnce,
 * runUntil or run. Callbacks record what happened in locals captured by reference, so those locals
 * must still be alive whenever the loop can run a callback. Lower time bounds are strict, because
 * a timer may not fire early. The long limits of 5 s and 10 s only stop a failing test from
 * hanging, and the short ones bound waits in which nothing is expected to happen.
 */
#include "platform/run_loop.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;
using Clock = std::chrono::steady_clock;

namespace {

// A connected pair of non-blocking stream sockets, closed at the end.
struct SocketPair {
    int ends[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0); }
    ~SocketPair()
    {
        for (int fd : ends) {
            if (fd >= 0) ::close(fd);
        }
    }
    // The ASSERT leaves only this helper, so the calling test goes on after a failed write.
    // Payloads must be small enough for the socket buffer, because a non-blocking write may
    // otherwise be partial.
    void send(int end, const std::string& bytes) { ASSERT_EQ(::write(ends[end], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void closeEnd(int end)
    {
        ::close(ends[end]);
        // The destructor skips negative entries, so the descriptor is not closed twice. A second
        // close could hit an unrelated descriptor that has been given the same number since.
        ends[end] = -1;
    }
};

// Drains what is there now and relies on the socket being non-blocking: read gives -1 once the
// buffer is empty, or 0 after the peer has closed, and both end the loop. On a blocking descriptor
// with an open peer it would hang.
std::string ReadAll(int fd)
{
    std::string bytes;
    char buffer[256];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(count));
    return bytes;
}

// User plus system time of the calling thread alone, so work on other threads does not disturb the
// measurement. Call it before and after a wait on the same thread and compare the difference.
std::chrono::microseconds ThreadCpuTime()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto toMicroseconds = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return toMicroseconds(usage.ru_utime) + toMicroseconds(usage.ru_stime);
}

// Collects what the exception reporter receives during one test.
class ReportedExceptions {
public:
    // The reporter is set through a static function and keeps a pointer to this object, so the
    // object must outlive every pass that may throw. Declare it before the loop in a test.
    ReportedExceptions()
    {
        RunLoop::SetExceptionReporter([this](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& exception) {
                messages.push_back(exception.what());
            } catch (...) {
                // Catches values not derived from std::exception, such as a thrown int, which have
                // no message to record.
                messages.push_back("?");
            }
        });
    }
    // Drops the lambda that holds this pointer, so later tests do not write into a destroyed
    // object.
    ~ReportedExceptions() { RunLoop::SetExceptionReporter({}); }
    std::vector<std::string> messages;
};

}  // namespace

TEST(RunLoopTimers, FireInOrderOfDueTimeAndNeverEarly)
{
    RunLoop loop;
    struct Case {
        const char* name;
        std::chrono::milliseconds delay;
    };
    // Added out of order; the two 20 ms timers fire in the order they were added.
    const std::vector<Case> cases = {{"sixty", 60ms}, {"twenty", 20ms}, {"zero", 0ms}, {"forty", 40ms}, {"twenty again", 20ms}};
    std::vector<std::string> fired;
    // Taken before the first timer is added. Each due time is therefore at least start plus its
    // delay, which makes the check in the callback valid however slowly the timers are added.
    const auto start = Clock::now();
    for (const Case& c : cases) {
        loop.addTimer(c.delay, {}, [&, c] {
            SCOPED_TRACE(c.name);
            EXPECT_GE(Clock::now() - start, c.delay);
            fired.push_back(c.name);
        });
    }
    ASSERT_TRUE(loop.runUntil([&] { return fired.size() == cases.size(); }, 5s));
    EXPECT_EQ(fired, (std::vector<std::string>{"zero", "twenty", "twenty again", "forty", "sixty"}));
}

TEST(RunLoopTimers, RepeatingTimerFiresUntilItCancelsItself)
{
    RunLoop loop;
    int firings = 0;
    // Declared ahead of the callback, which reads it on the third firing. The assignment is
    // complete by then, since callbacks run only once the loop is driven below.
    RunLoop::TimerId timer = 0;
    const auto start = Clock::now();
    timer = loop.addTimer(10ms, 10ms, [&] {
        if (++firings == 3) loop.cancelTimer(timer);
    });
    // The predicate is meant to stay false. Firings are due at about 10, 20 and 30 ms, so the rest
    // of the 150 ms gives an uncancelled timer ample time for a fourth.
    EXPECT_FALSE(loop.runUntil([&] { return firings > 3; }, 150ms));
    EXPECT_EQ(firings, 3);
    EXPECT_GE(Clock::now() - start, 30ms);
}

TEST(RunLoopTimers, RescheduleMovesArmsAgainAndCancelReleases)
{
    RunLoop loop;
    int firings = 0;
    const auto start = Clock::now();
    // With a delay of one hour, a firing within the 5 s limit can only come from the reschedule.
    const RunLoop::TimerId timer = loop.addTimer(1h, {}, [&] { ++firings; });
    loop.rescheduleTimer(timer, 20ms);
    ASSERT_TRUE(loop.runUntil([&] { return firings == 1; }, 5s));
    EXPECT_GE(Clock::now() - start, 20ms);

    loop.rescheduleTimer(timer, 0ms);  // a fired one-shot timer can be armed again
    ASSERT_TRUE(loop.runUntil([&] { return firings == 2; }, 5s));

    // The count is 2 while the stored callback holds its copy of the token, and falls back to 1
    // only if cancelling destroys the callback at once, not at some later pass.
    auto token = std::make_shared<int>(0);
    const RunLoop::TimerId released = loop.addTimer(0ms, {}, [token] {});
    loop.cancelTimer(released);
    EXPECT_EQ(token.use_count(), 1);  // the callback and its captures are gone
    // Rescheduling a cancelled timer must not bring it back, so the pass waits out its 20 ms and
    // reports zero callbacks.
    loop.rescheduleTimer(released, 0ms);
    EXPECT_EQ(loop.runOnce(20ms), 0);
}

// The loop's wake-up may stay set for a time a timer no longer has: that
// wake runs nothing, and each timer still fires at its own time only.
TEST(RunLoopTimers, ATimerMovedLaterOrCancelledFiresOnlyAtItsNewTime)
{
    RunLoop loop;
    int firings = 0;
    Clock::time_point firedAt{};
    const auto start = Clock::now();
    const RunLoop::TimerId moved = loop.addTimer(10ms, {}, [&] {
        ++firings;
        // Recorded inside the callback, so the check measures the firing itself and not the later
        // moment when runUntil returns.
        firedAt = Clock::now();
    });
    const RunLoop::TimerId cancelled = loop.addTimer(5ms, {}, [] { ADD_FAILURE() << "a cancelled timer fired"; });
    loop.cancelTimer(cancelled);
    // The due time goes from 10 to 20 to 40 ms. Firing at either of the earlier times would leave
    // firedAt less than 40 ms after start.
    loop.rescheduleTimer(moved, 20ms);
    loop.rescheduleTimer(moved, 40ms);
    ASSERT_TRUE(loop.runUntil([&] { return firings == 1; }, 5s));
    EXPECT_GE(firedAt - start, 40ms);
    // Nothing is left to run: no stale entry of the moved timer.
    EXPECT_EQ(loop.runOnce(0ms), 0);
    EXPECT_EQ(firings, 1);
}

TEST(RunLoopTimers, IdleLoopWithAFarTimerUsesNoCpu)
{
    RunLoop loop;
    bool fired = false;
    loop.addTimer(1h, {}, [&] { fired = true; });
    const auto cpuBefore = ThreadCpuTime();
    const auto start = Clock::now();
    EXPECT_FALSE(loop.runUntil([&] { return fired; }, 300ms));
    EXPECT_GE(Clock::now() - start, 300ms);
    // A busy or polling loop burns most of the 300 ms; waiting costs next to nothing.
    EXPECT_LT(ThreadCpuTime() - cpuBefore, 60ms);
}

TEST(RunLoopWatches, ReadableWatchSeesDataAndThenTheHangUp)
{
    RunLoop loop;
    SocketPair pair;
    std::string received;
    bool hangUp = false;
    const RunLoop::WatchId watch = loop.addWatch(pair.ends[0], RunLoop::Readable, [&](uint32_t events) {
        EXPECT_EQ(events, RunLoop::Readable);
        char buffer[64];
        const ssize_t count = ::read(pair.ends[0], buffer, sizeof buffer);
        if (count > 0) received.append(buffer, size_t(count));
        // A read of 0 is end of stream. The hang-up arrives as a plain Readable event, so a
        // callback learns of it only by reading.
        if (count == 0) hangUp = true;
    });
    pair.send(1, "hello");
    ASSERT_TRUE(loop.runUntil([&] { return received == "hello"; }, 5s));
    pair.closeEnd(1);
    ASSERT_TRUE(loop.runUntil([&] { return hangUp; }, 5s));
    loop.removeWatch(watch);
}

TEST(RunLoopWatches, EventsCanBeChangedAndPaused)
{
    RunLoop loop;
    SocketPair pair;
    std::vector<uint32_t> seen;
    const RunLoop::WatchId watch = loop.addWatch(pair.ends[0], RunLoop::Writable, [&](uint32_t events) { seen.push_back(events); });
    // A new socket has room in its send buffer and is writable at once, so this pass does not
    // wait.
    EXPECT_EQ(loop.runOnce(1s), 1);
    EXPECT_EQ(seen, std::vector<uint32_t>{RunLoop::Writable});

    pair.send(1, "x");
    // The byte is never read, so the socket stays both readable and writable, and one call carries
    // both bits.
    loop.setWatchEvents(watch, RunLoop::Readable | RunLoop::Writable);
    EXPECT_EQ(loop.runOnce(1s), 1);
    EXPECT_EQ(seen.back(), uint32_t(RunLoop::Readable | RunLoop::Writable));

    // Paused: neither the ready socket nor a hang-up wakes the loop.
    loop.setWatchEvents(watch, 0);
    pair.closeEnd(1);
    EXPECT_EQ(loop.runOnce(50ms), 0);
    EXPECT_EQ(seen.size(), 2u);

    loop.setWatchEvents(watch, RunLoop::Writable);  // an error or hang-up comes as the watched events
    EXPECT_EQ(loop.runOnce(1s), 1);
    EXPECT_EQ(seen.back(), uint32_t(RunLoop::Writable));
    loop.removeWatch(watch);
}

TEST(RunLoopWatches, RemovalFromACallbackStopsThatWatchAtOnce)
{
    struct Case {
        const char* name;
        bool removeSelf;
        // Sorted because either ready watch may be served first. A watch that removes itself runs
        // once, giving {1, 1}. Otherwise the first one served removes its neighbour before that
        // one runs, then is called again in the second pass: {0, 2}.
        std::vector<int> sortedCalls;  // per watch, after two passes with data on both sockets
    };
    const std::vector<Case> cases = {{"removes itself", true, {1, 1}}, {"removes the other ready watch", false, {0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunLoop loop;
        SocketPair pairs[2];
        std::vector<int> calls = {0, 0};
        RunLoop::WatchId watches[2] = {0, 0};
        for (int index = 0; index < 2; ++index) {
            watches[index] = loop.addWatch(pairs[index].ends[0], RunLoop::Readable, [&, index](uint32_t) {
                ++calls[index];
                // Drained so that a call in the second pass can come only from newly sent data.
                ReadAll(pairs[index].ends[0]);
                loop.removeWatch(watches[c.removeSelf ? index : 1 - index]);
            });
        }
        for (int pass = 0; pass < 2; ++pass) {
            pairs[0].send(1, "a");
            pairs[1].send(1, "b");
            // In the first case no watch is left by the second pass, so that pass lasts its whole
            // timeout, which is kept short.
            loop.runOnce(pass == 0 ? 1s : 50ms);
        }
        std::sort(calls.begin(), calls.end());
        EXPECT_EQ(calls, c.sortedCalls);
        // Removing an id that is already gone must be harmless: in both cases some of these were
        // removed by a callback. This also happens before the socket pairs are closed at the end
        // of the iteration.
        for (RunLoop::WatchId watch : watches) loop.removeWatch(watch);
    }
}

TEST(RunLoopWatches, SecondWatchOnOneDescriptorIsRefused)
{
    RunLoop loop;
    SocketPair pair;
    const RunLoop::WatchId watch = loop.addWatch(pair.ends[0], RunLoop::Readable, [](uint32_t) {});
    // The refusal must leave the first watch intact. Once that one is removed the descriptor can
    // be watched again, under a new id, so a stale id cannot reach the new watch.
    EXPECT_THROW(loop.addWatch(pair.ends[0], RunLoop::Writable, [](uint32_t) {}), std::system_error);
    loop.removeWatch(watch);
    const RunLoop::WatchId again = loop.addWatch(pair.ends[0], RunLoop::Writable, [](uint32_t) {});
    EXPECT_NE(again, watch);
    loop.removeWatch(again);
}

TEST(RunLoopPostedWork, RunsInPostingOrderFromAnyThread)
{
    RunLoop loop;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int>> received(kThreads);
    std::vector<int> mainThreadOrder;
    // Holds the posters back until the main thread has queued its five items, so that the threads
    // then post at the same time and compete with each other.
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            // The lists need no lock, because the callbacks that fill them run on the loop's
            // thread, not on the posting one. Order is checked per thread; how the threads
            // interleave is left open.
            for (int i = 0; i < kPerThread; ++i) loop.post([&, t, i] { received[t].push_back(i); });
        });
    }
    for (int i = 0; i < 5; ++i) loop.post([&, i] { mainThreadOrder.push_back(i); });
    go = true;
    const auto allArrived = [&] {
        for (const auto& list : received) {
            if (list.size() != size_t(kPerThread)) return false;
        }
        return true;
    };
    const bool arrived = loop.runUntil(allArrived, 10s);
    // Joined before the ASSERT, which returns from the test on failure: destroying a joinable
    // std::thread ends the program.
    for (auto& poster : posters) poster.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(mainThreadOrder, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const auto& list : received) {
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(list[i], i);
    }
}

TEST(RunLoopPostedWork, WorkPostedByACallbackRunsOnALaterPass)
{
    RunLoop loop;
    std::vector<std::string> order;
    loop.post([&] {
        order.push_back("first");
        loop.post([&] { order.push_back("posted by first"); });
    });
    loop.post([&] { order.push_back("second"); });
    // Two callbacks run, not three: work posted during a pass waits for the next one. Without that
    // rule, work that reposts itself would keep a pass from ending.
    EXPECT_EQ(loop.runOnce(1s), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(loop.runOnce(1s), 1);
    EXPECT_EQ(order.back(), "posted by first");
}

// Work posted by the loop's own callbacks takes no wake-up write, keeps its
// place among work posted meanwhile by another thread, and work left for a
// later pass still makes the descriptor readable for an outer event loop.
TEST(RunLoopPostedWork, OwnWorkNeedsNoWakeUpAndKeepsItsPlaceAmongOtherThreads)
{
    RunLoop loop;
    std::vector<std::string> order;
    bool readableAfterOwnPost = true;
    // Polls with a zero timeout, which is how an outer event loop would see whether the descriptor
    // has something to offer.
    const auto readable = [&] {
        pollfd ready{loop.descriptor(), POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    };
    loop.addTimer(0ms, {}, [&] {
        loop.post([&] { order.push_back("own 1"); });
        // Sampled before the other thread posts, so the result reflects the loop's own post alone.
        readableAfterOwnPost = readable();
        // Joining at once fixes the posting order: the other thread's item lies between "own 1"
        // and "own 2".
        std::thread([&] { loop.post([&] { order.push_back("other thread"); }); }).join();
        loop.post([&] {
            order.push_back("own 2");
            loop.post([&] { order.push_back("posted by own 2"); });
        });
    });
    // The four are the timer and the three items it caused to be queued. The item posted by "own
    // 2" is left for the next pass.
    EXPECT_EQ(loop.runOnce(1s), 4);
    EXPECT_FALSE(readableAfterOwnPost);
    EXPECT_EQ(order, (std::vector<std::string>{"own 1", "other thread", "own 2"}));
    EXPECT_TRUE(readable());
    EXPECT_EQ(loop.dispatchPending(), 1);
    EXPECT_EQ(order.back(), "posted by own 2");
    EXPECT_FALSE(readable());
}

// Code of an outer event loop that runs inside a callback (a modal dialog)
// posts as if from outside: the outer loop's check before it waits makes
// the work visible, and a nested pass runs it.
TEST(RunLoopPostedWork, OuterLoopCheckRevealsWorkPostedInsideACallback)
{
    RunLoop loop;
    bool ran = false;
    bool revealed = false;
    loop.post([&] {
        loop.post([&] { ran = true; });
        loop.checkLevel();
        pollfd ready{loop.descriptor(), POLLIN, 0};
        revealed = ::poll(&ready, 1, 0) == 1;
        // Runs the posted item while the outer callback is still active. If nothing was revealed
        // the call is skipped, and both checks below fail.
        if (revealed) loop.dispatchPending();
    });
    loop.runOnce(1s);
    EXPECT_TRUE(revealed);
    EXPECT_TRUE(ran);
}

// Work that posts itself again on every pass must leave room for the
// descriptors and timers; another thread's post still wakes a waiting loop.
TEST(RunLoopPostedWork, SelfRepostingWorkStarvesNeitherTimersNorWatchesNorOtherThreads)
{
    RunLoop loop;
    SocketPair pair;
    bool spinning = true;
    int spins = 0;
    // A std::function, because the lambda has to name itself in order to post itself again.
    std::function<void()> spin = [&] {
        ++spins;
        if (spinning) loop.post(spin);
    };
    int timerFirings = 0;
    bool watchCalled = false;
    bool fromThread = false;
    loop.addTimer(1ms, 1ms, [&] { ++timerFirings; });
    const RunLoop::WatchId watch = loop.addWatch(pair.ends[0], RunLoop::Readable, [&](uint32_t) {
        ReadAll(pair.ends[0]);
        watchCalled = true;
    });
    loop.post(spin);
    std::thread poster([&] {
        pair.send(1, "x");
        loop.post([&] { fromThread = true; });
    });
    EXPECT_TRUE(loop.runUntil([&] { return timerFirings >= 3 && watchCalled && fromThread; }, 10s));
    poster.join();
    // A spin that is still queued now runs without posting again, so the loop can become idle for
    // the part below.
    spinning = false;
    loop.runUntil([] { return false; }, 0ms);
    EXPECT_GT(spins, 3);
    loop.removeWatch(watch);

    // An idle loop sleeps until another thread posts.
    bool woken = false;
    std::thread late([&] { loop.post([&] { woken = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return woken; }, 10s));
    late.join();
}

TEST(RunLoopNesting, StopEndsOnlyTheInnermostLevel)
{
    RunLoop loop;
    std::vector<std::string> order;
    loop.post([&] {
        order.push_back("outer callback at level " + std::to_string(loop.nestingLevel()));
        loop.post([&] {
            order.push_back("inner work at level " + std::to_string(loop.nestingLevel()));
            loop.stop();
        });
        // Blocks inside the callback at level 2 until the inner work calls stop. Level 1 must
        // survive that stop, since the next lines still run and post a second stop to end it.
        loop.run();
        order.push_back("inner level ended");
        loop.post([&] { loop.stop(); });
    });
    loop.run();
    EXPECT_EQ(loop.nestingLevel(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"outer callback at level 1", "inner work at level 2", "inner level ended"}));
}

TEST(RunLoopNesting, NestedLevelServesOtherSourcesButNotTheRunningOne)
{
    RunLoop loop;
    SocketPair pair;
    pair.send(1, "ready");
    int watchCalls = 0;
    int timerFirings = 0;
    bool postedRan = false;
    RunLoop::WatchId watch = 0;
    watch = loop.addWatch(pair.ends[0], RunLoop::Readable, [&](uint32_t) {
        // Guards against a second call: it drains the socket and returns, so a faulty nested call
        // shows up in the count and not as endless recursion.
        if (++watchCalls > 1) {
            ReadAll(pair.ends[0]);
            return;
        }
        // The socket stays readable while this callback runs a nested level.
        loop.post([&] { postedRan = true; });
        const RunLoop::TimerId timer = loop.addTimer(0ms, 5ms, [&] { ++timerFirings; });
        // Measured across both nested waits. The second lasts 100 ms with the socket still unread,
        // so a level that kept waking for it would use far more than 60 ms.
        const auto cpuBefore = ThreadCpuTime();
        EXPECT_TRUE(loop.runUntil([&] { return postedRan && timerFirings >= 3; }, 5s));
        EXPECT_FALSE(loop.runUntil([] { return false; }, 100ms));
        EXPECT_LT(ThreadCpuTime() - cpuBefore, 60ms);  // the ready socket does not spin the nested level
        loop.cancelTimer(timer);
        // The data is still there, so no nested call of this watch has consumed it. Reading it now
        // also keeps the socket quiet until "more" is sent.
        EXPECT_EQ(ReadAll(pair.ends[0]), "ready");
    });
    loop.runOnce(1s);
    EXPECT_EQ(watchCalls, 1);
    pair.send(1, "more");
    EXPECT_EQ(loop.runOnce(1s), 1);  // the watch is back after its callback returned
    EXPECT_EQ(watchCalls, 2);
    loop.removeWatch(watch);
}

TEST(RunLoopNesting, RunUntilReturnsAtOnceWhenThePredicateAlreadyHolds)
{
    RunLoop loop;
    EXPECT_TRUE(loop.runUntil([] { return true; }, 1h));
    // An exception from the predicate goes to the caller and not to the exception reporter. The
    // level must be unwound on the way out, which the nesting check at the end confirms.
    EXPECT_THROW(loop.runUntil([]() -> bool { throw std::runtime_error("bad predicate"); }, 1h), std::runtime_error);
    loop.stop();  // no level runs: nothing to stop
    EXPECT_EQ(loop.nestingLevel(), 0);
}

TEST(RunLoopExceptions, ThrowingCallbackIsReportedAndTheLoopGoesOn)
{
    ReportedExceptions reported;
    RunLoop loop;
    SocketPair pair;
    pair.send(1, "x");
    const RunLoop::WatchId watch = loop.addWatch(pair.ends[0], RunLoop::Readable, [&](uint32_t) {
        ReadAll(pair.ends[0]);
        throw std::runtime_error("from a watch");
    });
    loop.addTimer(0ms, {}, [] { throw std::runtime_error("from a timer"); });
    loop.post([] { throw std::runtime_error("from posted work"); });
    loop.post([] { throw 42; });
    bool after = false;
    // Due later than all the throwing callbacks, so it shows that the loop survived them and gives
    // them time to be reported before the messages are compared.
    loop.addTimer(20ms, {}, [&] { after = true; });
    ASSERT_TRUE(loop.runUntil([&] { return after; }, 5s));
    // Sorted because the order among watches, timers and posted work is not under test here. The
    // "?" stands for the thrown 42 and sorts before the letters.
    std::sort(reported.messages.begin(), reported.messages.end());
    EXPECT_EQ(reported.messages, (std::vector<std::string>{"?", "from a timer", "from a watch", "from posted work"}));
    loop.removeWatch(watch);
}

TEST(RunLoopExceptions, DefaultReporterWritesToStandardError)
{
    RunLoop loop;
    loop.post([] { throw std::runtime_error("nobody caught this"); });
    // Capturing starts just before the pass that throws, and no reporter is installed here, so the
    // text must come from the loop's default handling.
    testing::internal::CaptureStderr();
    loop.runOnce(1s);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("nobody caught this"), std::string::npos) << output;
}

TEST(RunLoopMain, IsOneLoopForTheWholeProgram)
{
    RunLoop& main = RunLoop::Main();
    EXPECT_EQ(&main, &RunLoop::Main());
    RunLoop* fromOtherThread = nullptr;
    std::thread([&] { fromOtherThread = &RunLoop::Main(); }).join();
    EXPECT_EQ(fromOtherThread, &main);
    bool ran = false;
    // The thread is joined before the loop runs, so the work is already queued. It refers to a
    // local of this test, while the main loop lives on, so it has to run before the test returns.
    std::thread([&] { main.post([&] { ran = true; }); }).join();
    EXPECT_TRUE(main.runUntil([&] { return ran; }, 5s));
}
