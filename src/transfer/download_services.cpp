#include "transfer/download_services.h"

namespace {

class QuietFileTypes final : public DownloadFileTypes {
public:
    bool AutoDecode(const std::string&) override { return true; }
    std::optional<DownloadTypeChoice> TypeForFileName(const std::string&) override { return std::nullopt; }
    std::optional<Utilities::ApplicationRef> ApplicationForFile(const Utilities::FileRef&) override
    {
        return std::nullopt;
    }
};

class QuietGlue final : public DownloadGlue {
public:
    void SetFormat(TransferStatusUI*, short) override {}
    void PostProcess(const PostProcessRequest& request, FinishedFiles& finished) override
    {
        finished.push_back(request.file);
    }
    void RefreshAllTransferWindowStates() override {}
};

std::shared_ptr<DownloadFileTypes>& InstalledTypes()
{
    static std::shared_ptr<DownloadFileTypes> types = std::make_shared<QuietFileTypes>();
    return types;
}

std::shared_ptr<DownloadGlue>& InstalledGlue()
{
    static std::shared_ptr<DownloadGlue> glue = std::make_shared<QuietGlue>();
    return glue;
}

}  // namespace

void InstallDownloadFileTypes(std::shared_ptr<DownloadFileTypes> types)
{
    InstalledTypes() = types ? std::move(types) : std::make_shared<QuietFileTypes>();
}

void InstallDownloadGlue(std::shared_ptr<DownloadGlue> glue)
{
    InstalledGlue() = glue ? std::move(glue) : std::make_shared<QuietGlue>();
}

DownloadFileTypes& CurrentDownloadFileTypes()
{
    return *InstalledTypes();
}

DownloadGlue& CurrentDownloadGlue()
{
    return *InstalledGlue();
}
