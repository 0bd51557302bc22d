#include "app/suspended_event_service.h"

#include "app/apple_event_manager.h"
#include "engine/services/suspended_events.h"

#include <memory>

namespace {

class ManagerSuspendedEvents final : public SuspendedAppleEvents {
public:
    uint64_t SuspendCurrentAppleEvent() override { return AppleEventManager::Shared().SuspendCurrentAppleEvent(); }
    AEDesc* SuspendedEventReply(uint64_t id) override { return AppleEventManager::Shared().SuspendedReply(id); }
    uint32_t SuspendedEventClass(uint64_t id) override { return AppleEventManager::Shared().SuspendedClass(id); }
    void ResumeSuspendedAppleEvent(uint64_t id, int32_t code) override
    {
        AppleEventManager::Shared().ResumeSuspendedAppleEvent(id, code);
    }
};

}  // namespace

void InstallSuspendedAppleEventService()
{
    InstallSuspendedAppleEvents(std::make_unique<ManagerSuspendedEvents>());
}
