// What a listing's rows ask of the file types: the kind text of a name and
// the icon of an entry. The file-types library (above the model's callers)
// derives from ListingTypeServices and start-up installs its object; until
// then the quiet defaults run: no name has a kind text and no entry has an
// icon, so rows show an empty kind and no icon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Utilities {
class Icon;
}

class ListingTypeServices {
public:
    virtual ~ListingTypeServices() = default;

    // The type of the name among folder types ("public.directory") when
    // folder is set, else among data types ("public.data"): its kind text's
    // index in KindTextTable() goes into index. Errors are logged and leave
    // index unwritten. Answers true.
    virtual bool KindIndexForFileName(const char* name, int32_t& index, bool folder) = 0;
    // The index in KindTextTable() of the alias type's description
    // ("com.ludralabs.alias"); 0 when there is none. May throw.
    virtual int32_t AliasKindIndex() = 0;
    // The icon of a listing entry of that name and code (1 folder, 4 alias
    // or link, others files); null when none can be made. May throw.
    virtual std::shared_ptr<const Utilities::Icon> IconForEntry(const std::string& name, int16_t code) = 0;
};

// Installed once at start-up; nullptr restores the quiet defaults.
void InstallListingTypeServices(std::shared_ptr<ListingTypeServices> services);

// The free functions the rows call; each forwards to the installed object.
bool KindIndexForFileName(const char* name, int32_t& index, bool folder);
int32_t AliasKindIndex();
std::shared_ptr<const Utilities::Icon> IconForEntry(const std::string& name, int16_t code);
