/*
 * Answers what listing rows ask about kind texts and icons. Each query goes to the installed
 * services object when there is one, and otherwise looks the type up directly and builds the
 * answer here. The installed pointer is shared by all the queries and is read without a lock, so
 * installation belongs before any concurrent use.
 */
#include "model/listing_type_services.h"

#include "core/interned_string_table.h"
#include "types/type_name_queries.h"
#include "system/icon.h"
#include "types/abstract_type.h"
#include "types/standard_types.h"

namespace {

// A function-local static is constructed on first use, so the order in which other globals are
// initialized does not matter.
std::shared_ptr<ListingTypeServices>& InstalledServices()
{
    static std::shared_ptr<ListingTypeServices> services;
    return services;
}

// The badge of aliases and the icon of items whose type nothing knows, made
// once for the run.
const Utilities::Icon& AliasBadge()
{
    static const Utilities::Icon badge(Utilities::MakeFourCharCode("macs"), Utilities::MakeFourCharCode("abdg"));
    return badge;
}

const Utilities::Icon& UnknownItemIcon()
{
    static const Utilities::Icon icon = Utilities::LoadBundleIcon(
        Utilities::MakeFourCharCode("LdRa"), Utilities::MakeFourCharCode("Unkn"), "mysteryitem");
    return icon;
}

}  // namespace

void InstallListingTypeServices(std::shared_ptr<ListingTypeServices> services)
{
    InstalledServices() = std::move(services);
}

bool KindIndexForFileName(const char* name, int32_t& index, bool folder)
{
    if (const auto& services = InstalledServices()) return services->KindIndexForFileName(name, index, folder);
    // The 64-bit variable selects the other overload; passing index itself would call this
    // function again. It starts from the caller's value because a failed lookup leaves it
    // unwritten: an index of 7 then comes back as 7.
    uint64_t found = uint64_t(index);
    KindIndexForFileName(name, found, folder);
    index = int32_t(found);
    return true;
}

int32_t AliasKindIndex()
{
    if (const auto& services = InstalledServices()) return services->AliasKindIndex();
    return int32_t(KindTextTable().Intern(StandardTypes::Alias()->GetDescription()));
}

std::shared_ptr<const Utilities::Icon> IconForEntry(const std::string& name, int16_t code)
{
    if (const auto& services = InstalledServices()) return services->IconForEntry(name, code);
    // Only code 1 is looked up among folder types, so an alias is typed by its name as a data
    // file.
    const bool folder = code == 1;
    const AbstractType type =
        AbstractType::TypeForFileName(name, folder ? StandardTypes::Directory() : StandardTypes::Data());
    if (code != 4) return std::make_shared<const Utilities::Icon>(type.GetIcon());
    // An alias of unknown type gets the generic icon under the badge instead of the type's own
    // icon.
    if (type.ConformsTo(*StandardTypes::UnknownFile())) {
        return std::make_shared<const Utilities::Icon>(Utilities::CompositeIcons(UnknownItemIcon(), AliasBadge()));
    }
    return std::make_shared<const Utilities::Icon>(Utilities::CompositeIcons(type.GetIcon(), AliasBadge()));
}
