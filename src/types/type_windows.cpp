/*
 * Passes requests from the type settings to the installed windows service, through a slot whose
 * default does nothing, so callers need not check whether windows exist.
 */
#include "types/type_windows.h"

#include "core/service_slot.h"

namespace {

class QuietTypeSettingsWindows final : public TypeSettingsWindows {
public:
    void RecomputeKindsInAllWindows() override {}
    void RefreshInfoWindows() override {}
};

Utilities::ServiceSlot<TypeSettingsWindows>& Slot()
{
    return Utilities::StaticServiceSlot<TypeSettingsWindows, QuietTypeSettingsWindows>();
}

}  // namespace

void InstallTypeSettingsWindows(std::shared_ptr<TypeSettingsWindows> windows)
{
    Slot().Install(std::move(windows));
}

void RecomputeKindsInAllWindows()
{
    Slot().Get()->RecomputeKindsInAllWindows();
}

void RefreshInfoWindows()
{
    Slot().Get()->RefreshInfoWindows();
}
