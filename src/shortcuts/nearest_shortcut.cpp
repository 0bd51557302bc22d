#include "shortcuts/nearest_shortcut.h"

#include "core/service_slot.h"

namespace {

class NoShortcutsWindow : public NearestShortcutServices {
public:
    ShortcutPtr FindNearestShortcut(const RemoteItemSpec&) override { return {}; }
};

Utilities::ServiceSlot<NearestShortcutServices>& Slot()
{
    return Utilities::StaticServiceSlot<NearestShortcutServices, NoShortcutsWindow>();
}

}  // namespace

void InstallNearestShortcutServices(std::shared_ptr<NearestShortcutServices> services)
{
    Slot().Install(std::move(services));
}

ShortcutPtr FindNearestShortcut(const RemoteItemSpec& location)
{
    return Slot().Get()->FindNearestShortcut(location);
}
