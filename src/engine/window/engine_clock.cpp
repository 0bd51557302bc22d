#include "engine/window/engine_clock.h"

#include "engine/services/installed_service.h"
#include "platform/run_loop.h"
#include "platform/ticks.h"

#include <memory>
#include <unordered_set>

namespace {

// A timer of 0 ticks is due at once: it runs as posted work on the next pass
// of the loop, without a timerfd to arm, fire and disarm (a transfer that
// asks to be stepped again does so for every chunk). Its id has the top bit
// set, apart from the run loop's own timer ids; cancelling it before it runs
// takes it out of the set of pending ones.
constexpr EngineClock::TimerId kPostedTimer = EngineClock::TimerId(1) << 63;
EngineClock::TimerId sLastPostedTimer = 0;
std::unordered_set<EngineClock::TimerId> sPendingPostedTimers;

}  // namespace

uint32_t EngineClock::Ticks()
{
    return platform::TickCount();
}

EngineClock::TimerId EngineClock::StartTimer(uint32_t ticks, std::function<void()> callback)
{
    auto& loop = platform::RunLoop::Main();
    if (ticks == 0) {
        const TimerId posted = kPostedTimer | ++sLastPostedTimer;
        sPendingPostedTimers.insert(posted);
        loop.post([posted, callback = std::move(callback)] {
            if (sPendingPostedTimers.erase(posted) != 0) callback();
        });
        return posted;
    }
    // A one-shot run-loop timer stays until it is cancelled; the fired one
    // is cancelled on the next pass, not inside its own callback.
    auto id = std::make_shared<platform::RunLoop::TimerId>(0);
    *id = loop.addTimer(platform::TicksToDuration(ticks), platform::RunLoop::Duration::zero(),
                        [id, callback = std::move(callback)] {
                            platform::RunLoop::Main().post([timer = *id] { platform::RunLoop::Main().cancelTimer(timer); });
                            callback();
                        });
    return *id;
}

void EngineClock::CancelTimer(TimerId timer)
{
    if ((timer & kPostedTimer) != 0) {
        sPendingPostedTimers.erase(timer);
        return;
    }
    platform::RunLoop::Main().cancelTimer(timer);
}

void InstallEngineClock(std::unique_ptr<EngineClock> clock)
{
    InstalledService<EngineClock>::Install(std::move(clock));
}

EngineClock& GetEngineClock()
{
    return InstalledService<EngineClock>::Get();
}
