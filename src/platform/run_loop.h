// The run loop: one epoll descriptor with file-descriptor watches, timerfd
// timers and work posted from any thread (eventfd). Work that the loop's own
// callbacks post needs no eventfd write: the pass that runs them sees it.
//
// Callbacks run on the loop's thread, one at a time; post() is the one
// operation for other threads. A watch or timer whose
// callback is running does not fire again until it returns, even when the
// callback runs a nested level. An exception that escapes a callback goes to
// the exception reporter and the loop goes on. Qt's event loop drives the
// main loop by watching descriptor() and calling dispatchPending(); as the
// loop's Driver it also runs nested levels, so both loops keep flowing.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

class RunLoop {
public:
    using Callback = std::function<void()>;
    using Duration = std::chrono::steady_clock::duration;

    enum Events : uint32_t { Readable = 1, Writable = 2 };
    // Gets the ready events among those watched; an error or hang-up on the
    // descriptor is reported as every watched event, so the next read or
    // write sees it.
    using FdCallback = std::function<void(uint32_t events)>;

    // Ids are never 0 and never reused.
    using WatchId = uint64_t;
    using TimerId = uint64_t;

    // The loop of the thread that first calls Main(); it lives until exit.
    static RunLoop& Main();

    // Receives every exception that escapes a callback of any loop; the
    // default writes it to standard error. An empty function restores it.
    static void SetExceptionReporter(std::function<void(std::exception_ptr)> reporter);
    // Hands an exception to the reporter; never throws. For code that calls
    // the loop from its own callbacks, such as an outer event loop.
    static void ReportException(std::exception_ptr failure) noexcept;

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Watches fd for the given events (0: paused) until removeWatch; remove
    // the watch before closing the descriptor. One watch per descriptor.
    // Throws std::system_error when the descriptor cannot be watched.
    WatchId addWatch(int fd, uint32_t events, FdCallback callback);
    void setWatchEvents(WatchId watch, uint32_t events);
    void removeWatch(WatchId watch);

    // A timer first fires after `delay`, then every `interval` (zero: once).
    // Timers fire in order of due time, never early; a repeating timer that
    // fell behind fires once and keeps its rhythm. A fired one-shot timer
    // stays until cancelTimer, so rescheduleTimer can arm it again.
    TimerId addTimer(Duration delay, Duration interval, Callback callback);
    // Moves a timer's next firing; re-arms a fired one-shot timer.
    void rescheduleTimer(TimerId timer, Duration delay);
    // Disarms the timer and releases its callback; the id becomes unknown.
    void cancelTimer(TimerId timer);

    // Runs callback on the loop's thread, in posting order: in this pass when
    // a watch or timer callback of this pass posts it, else on a later pass
    // (work posted by posted work waits for the next pass, after the
    // descriptors and timers). Safe from any thread.
    void post(Callback callback);

    // Runs a level until stop() is called for it. Nested calls (modal loops)
    // run their own level; stop() ends the innermost running level and does
    // nothing when no level runs.
    void run();
    void stop();
    // Runs a level until the predicate holds (checked before it starts and
    // after every pass) or the timeout passes; true if it held. A predicate
    // that throws ends the level, and runUntil rethrows its exception.
    bool runUntil(const std::function<bool()>& done, Duration timeout);
    // How many levels are running (0 outside run and runUntil).
    int nestingLevel() const;

    // One pass: waits at most `timeout` (Duration::max(): no limit) for an
    // event, then dispatches every ready watch, due timer and posted
    // callback. Returns how many callbacks ran.
    int runOnce(Duration timeout);
    // For an outer event loop: the descriptor that turns readable when work
    // is ready, and a pass that never waits.
    int descriptor() const;
    int dispatchPending() { return runOnce(Duration::zero()); }

    // An outer event loop that runs this loop's levels. While one is set,
    // run() and runUntil() call runLevel(level) with the new nesting level,
    // and ending that level calls endLevel(level), after which runLevel must
    // return; a runLevel that returns sooner (the outer loop quits) ends the
    // level too. Meanwhile the outer loop calls dispatchPending() whenever
    // descriptor() is readable.
    class Driver {
    public:
        virtual ~Driver() = default;
        virtual void runLevel(int level) = 0;
        virtual void endLevel(int level) = 0;
    };
    // nullptr: levels wait on the epoll descriptor alone.
    void setDriver(Driver* driver);
    // For a Driver, before its loop waits: makes descriptor() readable when
    // work that the loop's callbacks posted still waits (code the outer loop
    // runs inside a callback may have posted it), and checks the innermost
    // runUntil predicate, which the loop itself checks only after its own
    // passes.
    void checkLevel();

private:
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace platform
