// What the engine asks of the mirror window and the window of interrupted
// downloads. The windowing library derives from MirrorWindowServices and
// installs its object; the quiet defaults below run until then.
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
    // Brings the resume record of the window's current download up to date;
    // true when the download can be resumed and its record is stored. The
    // default keeps the partial file: nothing is deleted on a guess.
    virtual bool UpdateResumeRecord(TransferWindow*, bool /*periodic*/) { return true; }

    // Seed the one mirror window with a mirror's settings and show it; no
    // mirror starts until the user starts it there. A local folder and a
    // location; a location alone (the user picks the folder); two locations.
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
inline bool UpdateResumeRecord(TransferWindow* tw, bool periodic)
{
    return InstalledService<MirrorWindowServices>::Get().UpdateResumeRecord(tw, periodic);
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
