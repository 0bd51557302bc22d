#include "model/listing_type_services.h"

namespace {

std::shared_ptr<ListingTypeServices>& InstalledServices()
{
    static std::shared_ptr<ListingTypeServices> services;
    return services;
}

}  // namespace

void InstallListingTypeServices(std::shared_ptr<ListingTypeServices> services)
{
    InstalledServices() = std::move(services);
}

bool KindIndexForFileName(const char* name, int32_t& index, bool folder)
{
    if (const auto& services = InstalledServices()) return services->KindIndexForFileName(name, index, folder);
    return true;
}

int32_t AliasKindIndex()
{
    if (const auto& services = InstalledServices()) return services->AliasKindIndex();
    return 0;
}

std::shared_ptr<const Utilities::Icon> IconForEntry(const std::string& name, int16_t code)
{
    if (const auto& services = InstalledServices()) return services->IconForEntry(name, code);
    return nullptr;
}
