// The keyboard's state, as the windowing library reads it.
#include "system/applications_processes.h"

#include "core/service_slot.h"

namespace Utilities {

namespace {

// A process without windows has no keyboard: no key is ever down.
class NoKeyboard final : public KeyboardState {
public:
    bool isOptionKeyDown() override { return false; }
};

ServiceSlot<KeyboardState>& Slot()
{
    return StaticServiceSlot<KeyboardState, NoKeyboard>();
}

}  // namespace

void InstallKeyboardState(std::shared_ptr<KeyboardState> keyboard)
{
    Slot().Install(std::move(keyboard));
}

bool isOptionKeyDown()
{
    return Slot().Get()->isOptionKeyDown();
}

}  // namespace Utilities
