#include "transfer/upload_services.h"

namespace {

class QuietUploadFileTypes final : public UploadFileTypes {
public:
    std::string TypeForLocalFile(const Utilities::FileRef&) override { return "public.data"; }
    std::string GetOutgoingType(const std::string&) override { return kResourcePreservingType; }
    bool ConformsTo(const std::string& type, const std::string& base) override
    {
        if (type == base || base == "public.item") return true;
        if (type == "public.plain-text") return base == "public.text" || base == "public.data";
        return type == "public.text" && base == "public.data";
    }
    bool GetAppendOutgoingExtension(const std::string&) override { return false; }
    std::string GetExtension(const std::string&) override { return {}; }
};

std::shared_ptr<UploadFileTypes>& Installed()
{
    static std::shared_ptr<UploadFileTypes> types = std::make_shared<QuietUploadFileTypes>();
    return types;
}

}  // namespace

void InstallUploadFileTypes(std::shared_ptr<UploadFileTypes> types)
{
    Installed() = types ? std::move(types) : std::make_shared<QuietUploadFileTypes>();
}

UploadFileTypes& CurrentUploadFileTypes()
{
    return *Installed();
}
