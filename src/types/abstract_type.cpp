// The minimal type registry that serves until the file-type library exists:
// a name's type is its base type, so items show as folders, aliases or data.
#include "types/abstract_type.h"

#include "core/localized_string.h"

#include <string_view>

namespace {

constexpr std::string_view kFolderType = "public.directory";
constexpr std::string_view kAliasType = "com.ludralabs.alias";

}  // namespace

AbstractType AbstractType::TypeForFileName(const std::string& /*name*/, const LazyType& base)
{
    return base;
}

Utilities::Icon AbstractType::GetIcon() const
{
    if (mIdentifier == kFolderType) {
        return Utilities::Icon("folder");
    }
    if (mIdentifier == kAliasType) {
        return Utilities::Icon("emblem-symbolic-link");
    }
    return Utilities::Icon("text-x-generic");
}

std::string AbstractType::GetDescription() const
{
    if (mIdentifier == kFolderType) {
        return LocalizedString("Folder", "Kind string for a folder");
    }
    if (mIdentifier == kAliasType) {
        return LocalizedString("Alias", "Kind string for an alias");
    }
    return LocalizedString("Document", "Kind string for a file of no more specific type");
}
