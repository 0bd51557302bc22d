/*
 * Keeps one process-wide object that answers file-type questions: CurrentUploadFileTypes() hands
 * it out by reference, InstallUploadFileTypes() replaces it, and the default object passes each
 * question on to AbstractType.
 */
#include "transfer/upload_services.h"

#include "types/abstract_type.h"
#include "types/standard_types.h"

namespace {

// The file types themselves answer, until a test installs its own.
class TypesLibraryUploadFileTypes final : public UploadFileTypes {
public:
    std::string TypeForLocalFile(const Utilities::FileRef& file) override
    {
        return AbstractType::TypeForLocalFile(file, StandardTypes::Data()).GetIdentifier();
    }
    std::string GetOutgoingType(const std::string& type) override
    {
        return AbstractType(type).GetOutgoingType().GetIdentifier();
    }
    bool ConformsTo(const std::string& type, const std::string& base) override
    {
        return AbstractType(type).ConformsTo(AbstractType(base));
    }
    bool GetAppendOutgoingExtension(const std::string& type) override
    {
        return AbstractType(type).GetAppendOutgoingExtension();
    }
    std::string GetExtension(const std::string& type) override { return AbstractType(type).GetExtension(); }
};

std::shared_ptr<UploadFileTypes>& Installed()
{
    static std::shared_ptr<UploadFileTypes> types = std::make_shared<TypesLibraryUploadFileTypes>();
    return types;
}

}  // namespace

void InstallUploadFileTypes(std::shared_ptr<UploadFileTypes> types)
{
    // Null is turned into a new default object, so the pointer that CurrentUploadFileTypes()
    // dereferences is never null. A reference obtained earlier may end with the object replaced
    // here.
    Installed() = types ? std::move(types) : std::make_shared<TypesLibraryUploadFileTypes>();
}

UploadFileTypes& CurrentUploadFileTypes()
{
    return *Installed();
}
