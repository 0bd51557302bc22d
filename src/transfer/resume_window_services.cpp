/*
 * Holds the installed reload object in a function-local static, which is ready at first use.
 */
#include "transfer/resume_window_services.h"

namespace {

class QuietReload final : public ResumeWindowReload {
public:
    void ReloadResumeDownloadWindow() override {}
};

std::shared_ptr<ResumeWindowReload>& Installed()
{
    static std::shared_ptr<ResumeWindowReload> reload = std::make_shared<QuietReload>();
    return reload;
}

}  // namespace

void InstallResumeWindowReload(std::shared_ptr<ResumeWindowReload> reload)
{
    // Null is replaced by a QuietReload, so CurrentResumeWindowReload can dereference without a
    // check.
    Installed() = reload ? std::move(reload) : std::make_shared<QuietReload>();
}

ResumeWindowReload& CurrentResumeWindowReload()
{
    return *Installed();
}
