/*
 * Keeps the one installed Notifications object in a service slot and passes each plain call to it,
 * with a do-nothing object answering while none is installed; when and how to notify is wholly
 * that object's decision.
 */
#include "core/services_notifications.h"

#include "core/service_slot.h"

namespace {

// A process without windows has no one to notify.
class QuietNotifications final : public Notifications {
public:
    void do_notif(int, const char*, bool) override {}
    void notify_attention(TransferWindow*) override {}
};

Utilities::ServiceSlot<Notifications>& Slot()
{
    return Utilities::StaticServiceSlot<Notifications, QuietNotifications>();
}

}  // namespace

void InstallNotifications(std::shared_ptr<Notifications> notifications)
{
    Slot().Install(std::move(notifications));
}

void do_notif(int kind, const char* sound, bool force)
{
    Slot().Get()->do_notif(kind, sound, force);
}

void notify_attention(TransferWindow* window)
{
    Slot().Get()->notify_attention(window);
}
