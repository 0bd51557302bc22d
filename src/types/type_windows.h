// What the file types ask of the windows when a type's settings change: the
// transfer windows recompute the kinds of their listed items, and the Info
// windows seed themselves again. The windows install the real service at
// start-up; until then (and in tests without windows) nothing happens.
#pragma once

#include <memory>

class TypeSettingsWindows {
public:
    virtual ~TypeSettingsWindows() = default;
    virtual void RecomputeKindsInAllWindows() = 0;
    virtual void RefreshInfoWindows() = 0;
};

void InstallTypeSettingsWindows(std::shared_ptr<TypeSettingsWindows> windows);

void RecomputeKindsInAllWindows();
void RefreshInfoWindows();
