#include "engine/window/engine_clock.h"

#include "engine/services/installed_service.h"
#include "platform/run_loop.h"
#include "platform/ticks.h"

#include <memory>

uint32_t EngineClock::Ticks()
{
    return platform::TickCount();
}

EngineClock::TimerId EngineClock::StartTimer(uint32_t ticks, std::function<void()> callback)
{
    auto& loop = platform::RunLoop::Main();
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
