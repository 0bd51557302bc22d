/*
 * Holds the two service objects that download code calls, one for file types and one for the glue.
 * Each sits in a shared pointer inside an accessor function, created with its default on first use
 * and replaced by the install calls. The Current functions hand out plain references to the
 * object, so a reference must not be kept across a later install, which may destroy it.
 */
#include "transfer/download_services.h"

#include "system/application_lookup.h"
#include "system/name_extensions.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"

namespace {

// The file types themselves answer, until a test installs its own.
class TypesLibraryFileTypes final : public DownloadFileTypes {
public:
    bool AutoDecode(const std::string& typeIdentifier) override { return AbstractType(typeIdentifier).GetAutoDecode(); }
    std::optional<DownloadTypeChoice> TypeForFileName(const std::string& name) override
    {
        const AbstractType type = AbstractType::TypeForFileName(name, StandardTypes::Data());
        DownloadTypeChoice choice;
        choice.identifier = type.GetIdentifier();
        choice.application = type.GetApplication();
        // Stays false when the type names no application at all, so false alone does not mean that
        // a modern application was found.
        choice.classicApplication = choice.application && !choice.application->GetInfoDictionary();
        choice.firstFileType = type.GetFileType();
        return choice;
    }
    std::optional<Utilities::ApplicationRef> ApplicationForFile(const Utilities::FileRef& file) override
    {
        return Utilities::ApplicationForInfo(0, 0, Utilities::GetNameExtension(file.GetName()), kEveryRole);
    }

private:
    static constexpr uint32_t kEveryRole = 0xFFFFFFFF;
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
    // A function-local static is built on the first call, so an install that runs during static
    // initialization still finds it ready.
    static std::shared_ptr<DownloadFileTypes> types = std::make_shared<TypesLibraryFileTypes>();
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
    // A null argument builds a fresh default object rather than bringing back the first one.
    InstalledTypes() = types ? std::move(types) : std::make_shared<TypesLibraryFileTypes>();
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
