// What the resume records ask of the Resume Download window: to show the
// list again after a record was stored, removed or taken by a resume. The
// window installs its object once at start-up; until then, and in programs
// without windows, the quiet default does nothing. Test programs install a
// recording fake through the same call.
#pragma once

#include <memory>

class ResumeWindowReload {
public:
    virtual ~ResumeWindowReload() = default;
    virtual void ReloadResumeDownloadWindow() = 0;
};

// nullptr restores the quiet default.
void InstallResumeWindowReload(std::shared_ptr<ResumeWindowReload> reload);
ResumeWindowReload& CurrentResumeWindowReload();
