// What the engine asks of the mirror window and the window of interrupted
// downloads. The windowing library derives from MirrorWindowServices and
// installs its object; the quiet defaults below run until then.
#pragma once

#include "engine/installed_service.h"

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
