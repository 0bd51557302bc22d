/*
 * Keeps the number-text settings object in one slot, where a default stands until another is
 * installed.
 */
#include "system/number_text_settings.h"

#include "core/service_slot.h"

namespace Utilities {

namespace {

class DefaultNumberTextSettings final : public NumberTextSettings {
public:
    bool KilobyteIs1024Bytes() override { return kDefaultKilobyteIs1024Bytes; }
};

ServiceSlot<NumberTextSettings>& Slot()
{
    return StaticServiceSlot<NumberTextSettings, DefaultNumberTextSettings>();
}

}  // namespace

void InstallNumberTextSettings(std::shared_ptr<NumberTextSettings> settings)
{
    Slot().Install(std::move(settings));
}

bool KilobyteIs1024BytesSetting()
{
    // Asks the slot on each call, so callers needn't hold a settings object.
    return Slot().Get()->KilobyteIs1024Bytes();
}

}  // namespace Utilities
