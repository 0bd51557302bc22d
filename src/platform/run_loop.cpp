#include "platform/run_loop.h"
#include "platform/file_descriptor.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// epoll keys of the loop's own descriptors; watch ids count up from 1.
constexpr uint64_t kPostedWorkKey = UINT64_MAX;
constexpr uint64_t kTimersKey = UINT64_MAX - 1;
constexpr int kMaxEventsPerPass = 64;

[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// --- exception reporting -------------------------------------------------

std::mutex& ReporterMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::exception_ptr)>& InstalledReporter()
{
    static std::function<void(std::exception_ptr)> reporter;
    return reporter;
}

void WriteToStandardError(std::exception_ptr failure)
{
    std::string text = "ludra: a run-loop callback failed: ";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        text += exception.what();
    } catch (...) {
        text += "an exception that is not a std::exception";
    }
    text += '\n';
    std::fputs(text.c_str(), stderr);
}

void Report(std::exception_ptr failure) noexcept
{
    try {
        std::function<void(std::exception_ptr)> reporter;
        {
            std::lock_guard lock(ReporterMutex());
            reporter = InstalledReporter();
        }
        if (reporter) {
            reporter(failure);
            return;
        }
    } catch (...) {
        // A reporter that fails must not lose the original report.
    }
    try {
        WriteToStandardError(failure);
    } catch (...) {
    }
}

template <class F>
void Invoke(F&& callback) noexcept
{
    try {
        callback();
    } catch (...) {
        Report(std::current_exception());
    }
}

// --- time ------------------------------------------------------------------

Clock::time_point DueAfter(RunLoop::Duration delay)
{
    const Clock::time_point now = Clock::now();
    if (delay <= RunLoop::Duration::zero()) return now;
    if (delay > Clock::time_point::max() - now) return Clock::time_point::max();
    return now + delay;
}

// steady_clock counts CLOCK_MONOTONIC, the clock of the loop's timerfd.
timespec ToTimespec(Clock::time_point when)
{
    int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    if (nanoseconds < 1) nanoseconds = 1;  // zero would disarm the timerfd
    timespec result{};
    result.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    result.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    return result;
}

int WaitMilliseconds(RunLoop::Duration timeout)
{
    if (timeout <= RunLoop::Duration::zero()) return 0;
    if (timeout == RunLoop::Duration::max()) return -1;
    // Rounded up, so a wait never ends before its timeout.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

void DrainCounter(int fd)
{
    uint64_t count;
    while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

// --- the pass running on this thread ---------------------------------------

// The innermost pass of any loop on this thread, or a barrier (no loop)
// while an outer event loop runs a nested level. Work that a loop's own
// callbacks post goes to its local queue, which needs no wake-up write:
// the pass that is running will see it before it waits again.
struct PassFrame {
    const void* loop;
    const PassFrame* outer;
};

thread_local const PassFrame* tInnermostPass = nullptr;

class PassScope {
public:
    explicit PassScope(const void* loop) : mFrame{loop, tInnermostPass} { tInnermostPass = &mFrame; }
    ~PassScope() { tInnermostPass = mFrame.outer; }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    PassFrame mFrame;
};

bool InPassOf(const void* loop)
{
    return tInnermostPass != nullptr && tInnermostPass->loop == loop;
}

// --- records ---------------------------------------------------------------

struct Watch {
    RunLoop::WatchId id = 0;
    int fd = -1;
    uint32_t events = 0;
    RunLoop::FdCallback callback;
    bool registered = false;        // in the epoll set
    uint32_t registeredMask = 0;
    bool running = false;           // its callback is on the stack
    bool suspended = false;         // left out of the epoll set while a nested pass runs
    bool removed = false;
    uint64_t lastPass = 0;          // the pass that last called it
};

struct Timer {
    RunLoop::Duration interval{};
    RunLoop::Callback callback;
    Clock::time_point due{};
    uint64_t armSequence = 0;       // orders timers with the same due time
    bool armed = false;
    bool queued = false;            // in dueOrder
    bool running = false;
    bool cancelled = false;
};

struct Posted {
    uint64_t sequence;
    RunLoop::Callback callback;
};

struct Level {
    int depth = 0;
    const std::function<bool()>* done = nullptr;
    RunLoop::Driver* driver = nullptr;
    bool stopped = false;
    bool satisfied = false;
    std::exception_ptr failure;     // thrown by the predicate
};

}  // namespace

struct RunLoop::State {
    FileDescriptor epollFd;
    FileDescriptor wakeFd;   // eventfd, readable while posted work waits
    FileDescriptor timerFd;  // timerfd, armed for the earliest queued timer

    uint64_t nextId = 1;

    std::unordered_map<WatchId, std::shared_ptr<Watch>> watches;
    std::unordered_map<int, WatchId> watchByFd;
    std::vector<std::shared_ptr<Watch>> runningWatches;

    std::unordered_map<TimerId, std::shared_ptr<Timer>> timers;
    std::set<std::tuple<Clock::time_point, uint64_t, TimerId>> dueOrder;
    uint64_t armCounter = 0;
    bool timerFdArmed = false;
    Clock::time_point timerFdDue{};

    // Work from other threads (and from this one between passes), and the
    // eventfd that tells of it; one sequence orders it with the local queue.
    std::mutex postedMutex;
    std::deque<Posted> posted;
    bool wakeSignalled = false;
    std::atomic<uint64_t> postedCounter{0};
    // Work posted by this loop's callbacks, on the loop's thread only.
    std::deque<Posted> localPosted;

    std::vector<Level*> levels;
    Driver* driver = nullptr;
    uint64_t passCounter = 0;

    State();

    void addToEpoll(int fd, uint64_t key);
    void syncWatch(Watch& watch);
    void suspendRunningWatches();
    int dispatchWatch(uint64_t key, uint32_t epollEvents, uint64_t pass);

    void arm(TimerId id, Timer& timer, Clock::time_point due);
    void enqueue(TimerId id, Timer& timer);
    void dequeue(TimerId id, Timer& timer);
    void updateTimerFd();
    int fireDueTimers(const Level* level);

    int runPosted(const Level* level);
    bool takePosted(uint64_t postedBefore, Callback& callback);
    void signalWake();
    void settleWake(bool anotherPassFollows);
    int pass(Duration timeout, bool anotherPassFollows);

    void endLevel(Level& level);
    void checkPredicate(Level& level);
};

namespace {

bool Stopped(const Level* level)
{
    return level != nullptr && level->stopped;
}

}  // namespace

RunLoop::State::State()
{
    epollFd.reset(::epoll_create1(EPOLL_CLOEXEC));
    if (!epollFd) ThrowErrno("epoll_create1");
    wakeFd.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wakeFd) ThrowErrno("eventfd");
    timerFd.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!timerFd) ThrowErrno("timerfd_create");
    addToEpoll(wakeFd.get(), kPostedWorkKey);
    addToEpoll(timerFd.get(), kTimersKey);
}

void RunLoop::State::addToEpoll(int fd, uint64_t key)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = key;
    if (::epoll_ctl(epollFd.get(), EPOLL_CTL_ADD, fd, &event) != 0) ThrowErrno("epoll_ctl");
}

// --- watches -----------------------------------------------------------------

// Keeps the epoll set in step with the watch. A watch with no events is taken
// out of the set, not left in with an empty mask: epoll reports errors and
// hang-ups regardless of the mask, which would wake the loop forever.
void RunLoop::State::syncWatch(Watch& watch)
{
    const bool wanted = !watch.removed && !watch.suspended && watch.events != 0;
    if (!wanted) {
        if (watch.registered) {
            // Fails only when the descriptor is already closed, which took it out.
            ::epoll_ctl(epollFd.get(), EPOLL_CTL_DEL, watch.fd, nullptr);
            watch.registered = false;
        }
        return;
    }
    const uint32_t mask = ((watch.events & Readable) ? EPOLLIN : 0u) | ((watch.events & Writable) ? EPOLLOUT : 0u);
    if (watch.registered && watch.registeredMask == mask) return;
    epoll_event event{};
    event.events = mask;
    event.data.u64 = watch.id;
    if (::epoll_ctl(epollFd.get(), watch.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, watch.fd, &event) != 0) {
        ThrowErrno("epoll_ctl");
    }
    watch.registered = true;
    watch.registeredMask = mask;
}

// A nested pass must not call a watch whose callback is still running, and
// its descriptor stays ready until that callback reads or writes: leaving it
// in the set would wake the nested level without end.
void RunLoop::State::suspendRunningWatches()
{
    for (const auto& watch : runningWatches) {
        if (watch->suspended) continue;
        watch->suspended = true;
        syncWatch(*watch);
    }
}

int RunLoop::State::dispatchWatch(uint64_t key, uint32_t epollEvents, uint64_t pass)
{
    const auto found = watches.find(key);
    if (found == watches.end()) return 0;  // removed earlier in this pass
    std::shared_ptr<Watch> watch = found->second;
    // lastPass > pass: a nested pass already served this readiness.
    if (watch->running || watch->suspended || watch->lastPass > pass) return 0;

    uint32_t ready = 0;
    if (epollEvents & (EPOLLERR | EPOLLHUP)) {
        ready = watch->events;
    } else {
        if (epollEvents & EPOLLIN) ready |= Readable;
        if (epollEvents & EPOLLOUT) ready |= Writable;
        ready &= watch->events;
    }
    if (ready == 0) return 0;

    watch->lastPass = pass;
    watch->running = true;
    runningWatches.push_back(watch);
    Invoke([&] { watch->callback(ready); });
    runningWatches.pop_back();
    watch->running = false;
    if (watch->suspended) {
        watch->suspended = false;
        Invoke([&] { syncWatch(*watch); });
    }
    return 1;
}

// --- timers ------------------------------------------------------------------

void RunLoop::State::arm(TimerId id, Timer& timer, Clock::time_point due)
{
    dequeue(id, timer);
    timer.due = due;
    timer.armSequence = ++armCounter;
    timer.armed = true;
    enqueue(id, timer);
}

// A running timer stays out of dueOrder until its callback returns, so a
// nested level neither calls it again nor wakes for it.
void RunLoop::State::enqueue(TimerId id, Timer& timer)
{
    if (!timer.armed || timer.running || timer.cancelled || timer.queued) return;
    dueOrder.emplace(timer.due, timer.armSequence, id);
    timer.queued = true;
}

void RunLoop::State::dequeue(TimerId id, Timer& timer)
{
    if (!timer.queued) return;
    dueOrder.erase({timer.due, timer.armSequence, id});
    timer.queued = false;
}

void RunLoop::State::updateTimerFd()
{
    if (dueOrder.empty()) {
        if (timerFdArmed) {
            const itimerspec disarm{};
            if (::timerfd_settime(timerFd.get(), 0, &disarm, nullptr) != 0) ThrowErrno("timerfd_settime");
            timerFdArmed = false;
        }
        return;
    }
    // A timerfd set for an earlier time than the earliest queued timer stays
    // set: it wakes a pass that finds nothing due, and that pass sets it
    // again. A time-out pushed back on every pass while data flows, or a
    // short timer armed and cancelled on every pass, then costs no system
    // call each time.
    const Clock::time_point due = std::get<0>(*dueOrder.begin());
    if (timerFdArmed && timerFdDue <= due) return;
    itimerspec setting{};
    setting.it_value = ToTimespec(due);
    if (::timerfd_settime(timerFd.get(), TFD_TIMER_ABSTIME, &setting, nullptr) != 0) ThrowErrno("timerfd_settime");
    timerFdArmed = true;
    timerFdDue = due;
}

int RunLoop::State::fireDueTimers(const Level* level)
{
    const Clock::time_point passNow = Clock::now();
    // Timers armed by this pass's own timer callbacks wait for the next
    // pass, so a timer that re-arms itself for "now" cannot hold the pass.
    const uint64_t armedBefore = armCounter;
    int ran = 0;
    while (!Stopped(level)) {
        auto next = dueOrder.begin();
        while (next != dueOrder.end() && std::get<0>(*next) <= passNow && std::get<1>(*next) > armedBefore) ++next;
        if (next == dueOrder.end() || std::get<0>(*next) > passNow) break;

        const TimerId id = std::get<2>(*next);
        std::shared_ptr<Timer> timer = timers.at(id);
        dequeue(id, *timer);
        if (timer->interval > Duration::zero()) {
            // Keeps the rhythm of the first due time; firings missed while
            // the loop was busy are dropped, not replayed in a burst.
            const Clock::time_point now = Clock::now();
            Clock::time_point nextDue = timer->due + timer->interval;
            if (nextDue <= now) nextDue = timer->due + ((now - timer->due) / timer->interval + 1) * timer->interval;
            timer->due = nextDue;
            timer->armSequence = ++armCounter;
        } else {
            timer->armed = false;
        }
        timer->running = true;
        Invoke([&] { timer->callback(); });
        timer->running = false;
        enqueue(id, *timer);
        ++ran;
    }
    return ran;
}

// --- posted work -------------------------------------------------------------

// The oldest of both queues' work posted before the cutoff; false when none.
bool RunLoop::State::takePosted(uint64_t postedBefore, Callback& callback)
{
    std::lock_guard lock(postedMutex);
    const bool sharedReady = !posted.empty() && posted.front().sequence <= postedBefore;
    const bool localReady = !localPosted.empty() && localPosted.front().sequence <= postedBefore;
    if (!sharedReady && !localReady) return false;
    std::deque<Posted>& from =
        sharedReady && (!localReady || posted.front().sequence < localPosted.front().sequence) ? posted : localPosted;
    callback = std::move(from.front().callback);
    from.pop_front();
    return true;
}

int RunLoop::State::runPosted(const Level* level)
{
    // Work posted during this pass runs on a later one.
    const uint64_t postedBefore = postedCounter.load();
    int ran = 0;
    Callback callback;
    while (!Stopped(level) && takePosted(postedBefore, callback)) {
        Invoke(callback);
        callback = nullptr;
        ++ran;
    }
    return ran;
}

// Called with postedMutex held.
void RunLoop::State::signalWake()
{
    if (wakeSignalled) return;
    const uint64_t one = 1;
    while (::write(wakeFd.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    wakeSignalled = true;
}

// The eventfd stays readable while anything is queued and no pass of this
// loop's own follows, so an outer event loop and nested levels both see the
// work that a callback left behind; it is drained once nothing waits.
void RunLoop::State::settleWake(bool anotherPassFollows)
{
    std::lock_guard lock(postedMutex);
    const bool waiting = !posted.empty() || !localPosted.empty();
    if (!waiting && wakeSignalled) {
        DrainCounter(wakeFd.get());
        wakeSignalled = false;
    } else if (waiting && !anotherPassFollows) {
        signalWake();
    }
}

// --- levels --------------------------------------------------------------------

void RunLoop::State::endLevel(Level& level)
{
    if (level.stopped) return;
    level.stopped = true;
    if (level.driver != nullptr && level.driver == driver) driver->endLevel(level.depth);
}

void RunLoop::State::checkPredicate(Level& level)
{
    if (level.stopped || level.done == nullptr) return;
    try {
        level.satisfied = (*level.done)();
    } catch (...) {
        level.failure = std::current_exception();
    }
    if (level.satisfied || level.failure) endLevel(level);
}

// --- RunLoop -------------------------------------------------------------------

RunLoop& RunLoop::Main()
{
    // Never destroyed: objects torn down at exit may still remove their watches.
    static RunLoop* const main = new RunLoop();
    return *main;
}

void RunLoop::SetExceptionReporter(std::function<void(std::exception_ptr)> reporter)
{
    std::lock_guard lock(ReporterMutex());
    InstalledReporter() = std::move(reporter);
}

void RunLoop::ReportException(std::exception_ptr failure) noexcept
{
    Report(failure);
}

RunLoop::RunLoop() : mState(std::make_unique<State>()) {}

RunLoop::~RunLoop()
{
    // Callbacks are destroyed while the loop still stands, so one whose
    // captures remove a watch or cancel a timer finds a consistent loop.
    auto watches = std::move(mState->watches);
    mState->watches.clear();
    mState->watchByFd.clear();
    auto timers = std::move(mState->timers);
    mState->timers.clear();
    mState->dueOrder.clear();
    std::deque<Posted> posted;
    {
        std::lock_guard lock(mState->postedMutex);
        posted.swap(mState->posted);
    }
    std::deque<Posted> localPosted = std::move(mState->localPosted);
}

RunLoop::WatchId RunLoop::addWatch(int fd, uint32_t events, FdCallback callback)
{
    State& state = *mState;
    if (fd < 0) throw std::system_error(EBADF, std::generic_category(), "addWatch");
    if (state.watchByFd.count(fd) != 0) {
        throw std::system_error(EEXIST, std::generic_category(), "addWatch: descriptor already watched");
    }
    auto watch = std::make_shared<Watch>();
    watch->id = state.nextId++;
    watch->fd = fd;
    watch->events = events & (Readable | Writable);
    watch->callback = std::move(callback);
    state.syncWatch(*watch);
    state.watches.emplace(watch->id, watch);
    state.watchByFd.emplace(fd, watch->id);
    return watch->id;
}

void RunLoop::setWatchEvents(WatchId id, uint32_t events)
{
    State& state = *mState;
    const auto found = state.watches.find(id);
    if (found == state.watches.end()) return;
    Watch& watch = *found->second;
    watch.events = events & (Readable | Writable);
    state.syncWatch(watch);
}

void RunLoop::removeWatch(WatchId id)
{
    State& state = *mState;
    const auto found = state.watches.find(id);
    if (found == state.watches.end()) return;
    // Released after the tables are consistent: the callback's captures may
    // call back into the loop when they are destroyed. A running callback
    // keeps its own reference until it returns.
    std::shared_ptr<Watch> watch = std::move(found->second);
    state.watches.erase(found);
    const auto byFd = state.watchByFd.find(watch->fd);
    if (byFd != state.watchByFd.end() && byFd->second == id) state.watchByFd.erase(byFd);
    watch->removed = true;
    state.syncWatch(*watch);
}

RunLoop::TimerId RunLoop::addTimer(Duration delay, Duration interval, Callback callback)
{
    State& state = *mState;
    auto timer = std::make_shared<Timer>();
    timer->interval = interval > Duration::zero() ? interval : Duration::zero();
    timer->callback = std::move(callback);
    const TimerId id = state.nextId++;
    state.timers.emplace(id, timer);
    state.arm(id, *timer, DueAfter(delay));
    state.updateTimerFd();
    return id;
}

void RunLoop::rescheduleTimer(TimerId id, Duration delay)
{
    State& state = *mState;
    const auto found = state.timers.find(id);
    if (found == state.timers.end()) return;
    state.arm(id, *found->second, DueAfter(delay));
    state.updateTimerFd();
}

void RunLoop::cancelTimer(TimerId id)
{
    State& state = *mState;
    const auto found = state.timers.find(id);
    if (found == state.timers.end()) return;
    std::shared_ptr<Timer> timer = std::move(found->second);
    state.timers.erase(found);
    state.dequeue(id, *timer);
    timer->cancelled = true;
    timer->armed = false;
    state.updateTimerFd();
}

void RunLoop::post(Callback callback)
{
    State& state = *mState;
    if (InPassOf(&state)) {
        state.localPosted.push_back({++state.postedCounter, std::move(callback)});
        return;
    }
    std::lock_guard lock(state.postedMutex);
    state.posted.push_back({++state.postedCounter, std::move(callback)});
    state.signalWake();
}

void RunLoop::run()
{
    runUntil({}, Duration::max());
}

void RunLoop::stop()
{
    State& state = *mState;
    if (!state.levels.empty()) state.endLevel(*state.levels.back());
}

bool RunLoop::runUntil(const std::function<bool()>& done, Duration timeout)
{
    State& state = *mState;
    if (done && done()) return true;

    Level level;
    level.depth = static_cast<int>(state.levels.size()) + 1;
    level.done = done ? &done : nullptr;
    level.driver = state.driver;
    state.levels.push_back(&level);

    TimerId timeoutTimer = 0;
    const auto finish = [&] {
        state.levels.pop_back();
        if (timeoutTimer != 0) cancelTimer(timeoutTimer);
    };
    try {
        if (timeout != Duration::max()) {
            timeoutTimer = addTimer(timeout, Duration::zero(), [&state, &level] { state.endLevel(level); });
        }
        if (level.driver != nullptr) {
            // The outer loop runs code of its own in this level: what that
            // code posts must wake the loop, as from outside a pass.
            PassScope outerLoop(nullptr);
            // The outer loop may also end the level on its own when it quits.
            level.driver->runLevel(level.depth);
            level.stopped = true;
        } else {
            while (!level.stopped) state.pass(Duration::max(), true);
            state.settleWake(false);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (level.failure) std::rethrow_exception(level.failure);
    return level.satisfied;
}

int RunLoop::nestingLevel() const
{
    return static_cast<int>(mState->levels.size());
}

int RunLoop::runOnce(Duration timeout)
{
    return mState->pass(timeout, false);
}

// anotherPassFollows: the caller runs the next pass itself, so work left in
// the local queue needs no wake-up write.
int RunLoop::State::pass(Duration timeout, bool anotherPassFollows)
{
    State& state = *this;
    const uint64_t pass = ++state.passCounter;
    Level* const level = state.levels.empty() ? nullptr : state.levels.back();
    const PassScope scope(this);

    const auto finish = [&] {
        state.updateTimerFd();
        state.settleWake(anotherPassFollows && !Stopped(level));
        if (level != nullptr) state.checkPredicate(*level);
    };
    int ran = 0;
    try {
        if (!state.runningWatches.empty()) state.suspendRunningWatches();

        epoll_event events[kMaxEventsPerPass];
        // Work left in the local queue is ready: look at the descriptors without waiting.
        const int wait = state.localPosted.empty() ? WaitMilliseconds(timeout) : 0;
        int count = ::epoll_wait(state.epollFd.get(), events, kMaxEventsPerPass, wait);
        if (count < 0) {
            if (errno != EINTR) ThrowErrno("epoll_wait");
            count = 0;
        }
        for (int i = 0; i < count && !Stopped(level); ++i) {
            const uint64_t key = events[i].data.u64;
            if (key == kTimersKey) {
                DrainCounter(state.timerFd.get());
                state.timerFdArmed = false;  // an absolute one-shot timerfd disarms when it expires
            } else if (key != kPostedWorkKey) {
                ran += state.dispatchWatch(key, events[i].events, pass);
            }
        }
        // Timers and posted work are looked up directly, not only when their
        // descriptor was reported: a nested pass may have taken its readiness.
        if (!Stopped(level)) ran += state.fireDueTimers(level);
        if (!Stopped(level)) ran += state.runPosted(level);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return ran;
}

int RunLoop::descriptor() const
{
    return mState->epollFd.get();
}

void RunLoop::setDriver(Driver* driver)
{
    mState->driver = driver;
}

void RunLoop::checkLevel()
{
    State& state = *mState;
    state.settleWake(false);
    if (!state.levels.empty()) state.checkPredicate(*state.levels.back());
}

}  // namespace platform
