// What the engine asks of the mirror window. The mirror window's library
// derives from MirrorWindowServices and installs its object at start-up; the
// quiet defaults below run until then.
#pragma once

#include "engine/services/installed_service.h"
#include "model/item_access_spec.h"

#include <filesystem>
#include <memory>

struct TransferWindow;

class MirrorWindowServices {
public:
    virtual ~MirrorWindowServices() = default;
    // The mirror window refreshes after a transfer window changed state.
    virtual void MirrorWindowStateChanged(TransferWindow*) {}

    // Seed the one mirror window with a mirror's settings and show it; no
    // mirror starts until the user starts it there. Nothing but the
    // direction; a local folder and a location; a location alone (the user
    // picks the folder); two locations.
    virtual void ShowMirrorWindow(bool /*upload*/, bool /*deleteStrays*/) {}
    virtual void ShowMirrorWindowWithFolder(ItemAccessSpecConstPtr /*location*/, bool /*upload*/,
                                            bool /*deleteStrays*/, const std::filesystem::path& /*folder*/)
    {
    }
    virtual void ShowMirrorWindowWithAccessSpec(ItemAccessSpecConstPtr /*location*/, bool /*upload*/,
                                                bool /*deleteStrays*/)
    {
    }
    virtual void ShowMirrorWindowWithAccessSpecs(ItemAccessSpecConstPtr /*left*/, ItemAccessSpecConstPtr /*right*/,
                                                 bool /*leftToRight*/, bool /*deleteStrays*/)
    {
    }
};

inline void InstallMirrorWindowServices(std::unique_ptr<MirrorWindowServices> services)
{
    InstalledService<MirrorWindowServices>::Install(std::move(services));
}
inline void MirrorWindowStateChanged(TransferWindow* tw)
{
    InstalledService<MirrorWindowServices>::Get().MirrorWindowStateChanged(tw);
}
inline void ShowMirrorWindow(bool upload, bool deleteStrays)
{
    InstalledService<MirrorWindowServices>::Get().ShowMirrorWindow(upload, deleteStrays);
}
inline void ShowMirrorWindowWithFolder(ItemAccessSpecConstPtr location, bool upload, bool deleteStrays,
                                       const std::filesystem::path& folder)
{
    InstalledService<MirrorWindowServices>::Get().ShowMirrorWindowWithFolder(location, upload, deleteStrays, folder);
}
inline void ShowMirrorWindowWithAccessSpec(ItemAccessSpecConstPtr location, bool upload, bool deleteStrays)
{
    InstalledService<MirrorWindowServices>::Get().ShowMirrorWindowWithAccessSpec(location, upload, deleteStrays);
}
inline void ShowMirrorWindowWithAccessSpecs(ItemAccessSpecConstPtr left, ItemAccessSpecConstPtr right,
                                            bool leftToRight, bool deleteStrays)
{
    InstalledService<MirrorWindowServices>::Get().ShowMirrorWindowWithAccessSpecs(left, right, leftToRight,
                                                                                 deleteStrays);
}
