/*
 * Answers the three name preferences from the provider in one shared slot, with a provider of
 * built-in defaults behind it. Each question goes to the slot again, so no answer is remembered
 * here between calls.
 */
#include "system/transfer_names_settings.h"

#include "core/service_slot.h"

namespace Utilities {

namespace {

// Returns constants only, so it depends on no stored preferences.
class DefaultTransferNameSettings final : public TransferNameSettings {
public:
    bool StripTrailingSpacesOnUpload() override { return kDefaultStripTrailingSpacesOnUpload; }
    bool EncodedNames() override { return kDefaultEncodedNames; }
    bool UseFTPSTOUCommand() override { return kDefaultUseFTPSTOUCommand; }
};

ServiceSlot<TransferNameSettings>& Slot()
{
    return StaticServiceSlot<TransferNameSettings, DefaultTransferNameSettings>();
}

}  // namespace

void InstallTransferNameSettings(std::shared_ptr<TransferNameSettings> settings)
{
    Slot().Install(std::move(settings));
}

bool StripTrailingSpacesOnUploadSetting()
{
    return Slot().Get()->StripTrailingSpacesOnUpload();
}

bool EncodedNamesSetting()
{
    return Slot().Get()->EncodedNames();
}

bool UseFTPSTOUCommandSetting()
{
    return Slot().Get()->UseFTPSTOUCommand();
}

}  // namespace Utilities
