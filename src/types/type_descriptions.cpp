// Kind texts and icons of types. The archive formats the program decodes
// itself take theirs from the bundle's StuffIt table, aliases have a fixed
// text and applications the generic application icon; every other type
// shows what the desktop's MIME database says of its first extension. No
// file is made for this: the extension is only ever a lookup key.
#include "types/type_registry.h"

#include "core/assertion.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "platform/bundle.h"
#include "platform/uniform_types.h"

#include <map>

namespace {

using Utilities::Icon;
using Utilities::MakeFourCharCode;

constexpr const char* kStuffItTypesKey = "com.ludralabs.Ludra.StuffItTypes";

// Read on the first need and kept for the run.
const platform::DictionaryRef& StuffItTypes()
{
    static const platform::DictionaryRef table =
        platform::As<platform::Dictionary>(platform::Bundle::Main().infoDictionary()->find(kStuffItTypesKey));
    // A missing table is a failed assertion and not an empty table, because StuffItEntry
    // dereferences the result without a test.
    if (!table) AssertionFailed("stuffitTypes", __func__, __FILE__, __LINE__);
    return table;
}

// Icons of the table's extensions, each registered once.
std::map<std::string, Icon>& StuffItIcons()
{
    // Keyed by extension. Entries are only added, which the numbering of new icons in LoadTypeIcon
    // depends on.
    static std::map<std::string, Icon> icons;
    return icons;
}

// Null when the table has no dictionary for the extension, which is passed on as it stands, with
// no change of case here.
platform::DictionaryRef StuffItEntry(const std::string& extension)
{
    return platform::As<platform::Dictionary>(StuffItTypes()->find(extension));
}

// A missing list and an empty one both give an empty string, which the two probes take as nothing
// to look up.
std::string FirstExtension(const std::optional<std::vector<std::string>>& extensions)
{
    return extensions && !extensions->empty() ? extensions->front() : std::string();
}

std::string GenericDocumentKind()
{
    return LocalizedString("Document", "Kind string for a file of no more specific type");
}

std::string ProbeDescription(const std::optional<std::vector<std::string>>& extensions, bool isFolder)
{
    if (isFolder) return platform::LookForFolder().description;
    const std::string first = FirstExtension(extensions);
    if (!first.empty()) {
        // An extension the database knows but has no description for is treated like an unknown
        // one, so the menus never get an empty kind text from this branch.
        if (auto look = platform::LookForExtension(first); look && !look->description.empty()) return look->description;
    }
    return GenericDocumentKind();
}

Icon ProbeIcon(const std::optional<std::vector<std::string>>& extensions, bool isFolder)
{
    if (isFolder) {
        const platform::MimeTypeLook look = platform::LookForFolder();
        // A look without icon names counts as no answer, here and for extensions below; the
        // generic system icon then stands in for an Icon built from an empty list.
        return look.iconNames.empty() ? Icon(MakeFourCharCode("macs"), MakeFourCharCode("fldr")) : Icon(look.iconNames);
    }
    const std::string first = FirstExtension(extensions);
    if (!first.empty()) {
        if (auto look = platform::LookForExtension(first); look && !look->iconNames.empty()) return Icon(look->iconNames);
    }
    return Icon(MakeFourCharCode("macs"), MakeFourCharCode("docu"));
}

}  // namespace

// Asks the StuffIt table first, then the alias flag, then the desktop. A decodable type that is
// also an alias therefore gets the table's name when there is one. The identifier, the application
// and the file types have no influence on the text.
std::string AbstractType::Registry::LoadTypeDescription(const std::string& /*identifier*/,
                                                        const std::optional<std::vector<std::string>>& extensions,
                                                        const std::optional<Utilities::ApplicationRef>& /*application*/,
                                                        const std::optional<std::vector<FileType>>& /*fileTypes*/,
                                                        bool isFolder, bool isAlias, bool stuffItDecodable)
{
    if (stuffItDecodable && extensions) {
        for (const std::string& extension : *extensions) {
            const platform::DictionaryRef entry = StuffItEntry(extension);
            if (!entry) continue;
            // An entry without a name says nothing of the kind: the desktop's text stands.
            if (auto name = platform::As<platform::String>(entry->find("Name"))) return name->utf8();
            // The first extension with an entry decides, even if the entry has no name. With the
            // extensions "a" and "b", where "a" has a nameless entry, "b" is not asked.
            break;
        }
    }
    if (isAlias) return LocalizedString("Alias", "File kind for aliases");
    try {
        return ProbeDescription(extensions, isFolder);
    } catch (...) {
        // A failed lookup of a document is logged and costs only the more specific text.
        LogCurrentException();
        return isFolder ? platform::LookForFolder().description : GenericDocumentKind();
    }
}

Utilities::Icon AbstractType::Registry::LoadTypeIcon(const std::string& identifier,
                                                     const std::optional<std::vector<std::string>>& extensions,
                                                     const std::optional<Utilities::ApplicationRef>& /*application*/,
                                                     const std::optional<std::vector<FileType>>& /*fileTypes*/,
                                                     bool isFolder, bool stuffItDecodable)
{
    if (stuffItDecodable && extensions) {
        std::map<std::string, Icon>& icons = StuffItIcons();
        for (const std::string& extension : *extensions) {
            // Only icons that were loaded are kept, so an extension without a usable entry is
            // looked up in the table again on each call, while a hit skips both the table and the
            // search for the image.
            if (const auto cached = icons.find(extension); cached != icons.end()) return cached->second;
            const platform::DictionaryRef entry = StuffItEntry(extension);
            if (!entry) continue;
            const auto iconName = platform::As<platform::String>(entry->find("Icon"));
            // Unlike the description, an unusable entry does not end the search: when the icon
            // name is missing or the bundle has no such PNG, the next extension gets its turn.
            if (!iconName || !platform::Bundle::Main().resourcePath(iconName->utf8(), "png", "images")) continue;
            // The number of icons kept so far serves as the second code: the first icon gets 0,
            // the next 1. An extension gets here only when it is not in the map yet, and the map
            // never shrinks, so no number is given out twice.
            const Icon icon =
                Utilities::LoadBundleIcon(MakeFourCharCode("LSIT"), Utilities::FourCharCode(icons.size()), iconName->utf8());
            icons.emplace(extension, icon);
            return icon;
        }
    }
    // Compared by identifier and not by conformance: a type that merely descends from one of these
    // two gets the icon of its first extension.
    if (identifier == "com.apple.application-file" || identifier == "com.apple.application-bundle") {
        return Icon(MakeFourCharCode("macs"), MakeFourCharCode("APPL"));
    }
    try {
        return ProbeIcon(extensions, isFolder);
    } catch (...) {
        LogCurrentException();
        // The same two icons that ProbeIcon falls back on, so a probe that fails looks like one
        // that found nothing.
        return isFolder ? Icon(MakeFourCharCode("macs"), MakeFourCharCode("fldr"))
                        : Icon(MakeFourCharCode("macs"), MakeFourCharCode("docu"));
    }
}
