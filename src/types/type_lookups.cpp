// The type of a file from its extension, its Finder file type, its name or
// the local file itself. Each lookup asks, in order, the type cache, the
// system, the built-in declarations, the user's settings and the old
// extension mappings, and makes a program-dynamic type when none knows it.
#include "types/type_registry.h"

#include "platform/uniform_types.h"
#include "system/file_ref.h"
#include "system/name_extensions.h"
#include "types/standard_types.h"
#include "types/type_text.h"

#include <algorithm>

namespace {

using Registry = AbstractType::Registry;

// An absent list holds nothing, just like an empty one. Items are compared exactly, so the case of
// an extension counts.
template <class T>
bool Holds(const std::optional<std::vector<T>>& list, const T& item)
{
    return list && std::find(list->begin(), list->end(), item) != list->end();
}

// The first cached record, in identifier order, among those an index of the
// cache holds. Conformance may add records to the cache during the walk; the
// index is a tree map, so the walk's position stays valid.
template <class Matches>
std::optional<AbstractType> FirstCached(const Registry::TypeMap* candidates, const LazyType& base,
                                        const Matches& matches)
{
    if (candidates == nullptr) return std::nullopt;
    for (const auto& [identifier, type] : *candidates) {
        // The record's own lists are tested first, so that conformance, which may load further
        // types, is only worked out for records that match. For the map of dynamic types, which is
        // not sorted by extension or file type, this test does all the selecting.
        if (matches(type.GetImpl()) && type.ConformsTo(*base)) return type;
    }
    return std::nullopt;
}

// A set as a lookup of a dynamic type leaves it: the base type first, then
// the program's unknown file or folder.
std::vector<LazyType> DynamicSuperTypes(const LazyType& base)
{
    std::vector<LazyType> superTypes{base};
    // With a base that conforms to public.directory the set is the base and the unknown folder;
    // with any other base it is the base and the unknown file. TypeForLocalFile tests for the
    // unknown file to see that a type is still undecided.
    superTypes.push_back(base->ConformsTo(*StandardTypes::Directory()) ? StandardTypes::UnknownFolder()
                                                                       : StandardTypes::UnknownFile());
    return superTypes;
}

// A dynamic type from the system only says that the system does not know the tag either. Dropping
// it lets the search go on to the built-in, user and legacy tables, which may know better.
std::optional<AbstractType> NonDynamic(std::optional<AbstractType> type)
{
    if (type && type->IsDynamicType()) return std::nullopt;
    return type;
}

// Works in two steps, from the tag to an identifier and from the identifier to a record. Either
// step can come back empty, and the caller then tries its next source.
std::optional<AbstractType> LoadForTag(const std::string& tagClass, const std::string& tag, const LazyType& base)
{
    const std::string identifier =
        platform::CreatePreferredIdentifierForTag(tagClass, tag, base.GetIdentifier());
    if (identifier.empty()) return std::nullopt;
    return Registry::LoadTypeFromUniformTypes(identifier);
}

}  // namespace

// ---- By extension ----

AbstractType AbstractType::Registry::FindTypeForExtension(const std::string& extension, const LazyType& base)
{
    if (auto cached = FirstCached(CachedTypesWithExtension(extension), base, [&](Impl& record) {
            return Holds(record.GetExtensions(), extension);
        })) {
        return *cached;
    }
    // The sources below are asked in lower case, so "PDF" is looked up as "pdf". Holds compares
    // exactly, so a settings record is found only if it stores its extension in that form.
    const std::string lower = LowercaseTypeText(extension);
    // The first answer wins, which makes the order of these calls a precedence: the system over
    // the built-in types, those over the user's, and those over the legacy mappings. The false
    // argument passes over extrinsic records; the user's are considered later, in
    // MakeDynamicTypeForExtension.
    if (auto type = NonDynamic(LoadTypeForExtensionFromUniformTypes(lower, base))) return *type;
    if (auto type = FindTypeForExtensionInSettings(GetBuiltinTypeSettings(), lower, base, false)) return *type;
    if (auto type = FindTypeForExtensionInSettings(GetUserTypeSettings(), lower, base, false)) return *type;
    if (auto type = FindTypeForExtensionInSettings(GetLegacyMappingTypes(), lower, base, false)) return *type;
    return MakeDynamicTypeForExtension(lower, base);
}

std::optional<AbstractType> AbstractType::Registry::LoadTypeForExtensionFromUniformTypes(const std::string& extension,
                                                                                        const LazyType& base)
{
    // An empty extension is not a tag to ask the system about. The search still goes on through
    // the tables and, without a match, ends in a dynamic type for the empty extension.
    if (!platform::UniformTypesAvailable() || extension.empty()) return std::nullopt;
    return LoadForTag(platform::kTagClassFilenameExtension, extension, base);
}

std::optional<AbstractType> AbstractType::Registry::FindTypeForExtensionInSettings(const TypeMap& map,
                                                                                  const std::string& extension,
                                                                                  const LazyType& base,
                                                                                  bool includeExtrinsic)
{
    // When several records match, the one that comes first in the map's order is taken.
    for (const auto& [identifier, type] : map) {
        Impl& record = type.GetImpl();
        if ((record.IsExtrinsic() && !includeExtrinsic) || !record.GetExtensions()) continue;
        if (Holds(record.GetExtensions(), extension) && type.ConformsTo(*base)) {
            // A new record is made from the stored one, so the caller's type and the settings
            // table do not share a record object.
            return AbstractType(std::make_shared<Impl>(record));
        }
    }
    return std::nullopt;
}

// Tries to reuse before it makes anything: first a dynamic type already in the cache, then an
// extrinsic record among the user's settings. Without these two steps, repeated lookups of one
// unknown extension could give it several types with different identifiers.
AbstractType AbstractType::Registry::MakeDynamicTypeForExtension(const std::string& extension, const LazyType& base)
{
    if (auto reused = FirstCached(&CachedDynamicTypes(), base, [&](Impl& record) {
            return Holds(record.GetInheritedExtensions(), extension);
        })) {
        return *reused;
    }
    if (auto saved = FindTypeForExtensionInSettings(GetUserTypeSettings(), extension, base, true)) return *saved;
    const std::string identifier = NewDynamicIdentifier();
    const std::optional<std::vector<std::string>> extensions = std::vector<std::string>{extension};
    std::vector<LazyType> superTypes = DynamicSuperTypes(base);
    // Both helpers work on the list before it is moved into the record, and the second sees what
    // the first has added.
    AddMediaSuperTypes(identifier, extensions, std::nullopt, superTypes);
    AddResourcePreservingSuperType(identifier, superTypes);
    return AbstractType(std::make_shared<Impl>(kLevelProgramDynamic, true, identifier, std::move(superTypes),
                                               extensions, std::nullopt, TypeSettings{}));
}

// ---- By Finder file type ----

AbstractType AbstractType::TypeForFileType(FileType fileType, const LazyType& base)
{
    // Keeps the same precedence as the search by extension, but returns its result without caching
    // it; TypeForLocalFile does that for its own use.
    if (auto cached = Registry::FirstCachedWithFileType(fileType, base)) return *cached;
    if (auto type = NonDynamic(Registry::LoadTypeForFileTypeFromUniformTypes(fileType, base))) return *type;
    if (auto type = Registry::FindTypeForFileTypeInSettings(Registry::GetBuiltinTypeSettings(), fileType, base, false))
        return *type;
    if (auto type = Registry::FindTypeForFileTypeInSettings(Registry::GetUserTypeSettings(), fileType, base, false))
        return *type;
    if (auto type = Registry::FindTypeForFileTypeInSettings(Registry::GetLegacyMappingTypes(), fileType, base, false))
        return *type;
    return Registry::MakeDynamicTypeForFileType(fileType, base);
}

std::optional<AbstractType> AbstractType::Registry::FirstCachedWithFileType(FileType fileType, const LazyType& base)
{
    return FirstCached(CachedTypesWithFileType(fileType), base,
                       [&](Impl& record) { return Holds(record.GetFileTypes(), fileType); });
}

std::optional<AbstractType> AbstractType::Registry::LoadTypeForFileTypeFromUniformTypes(FileType fileType,
                                                                                       const LazyType& base)
{
    if (!platform::UniformTypesAvailable()) return std::nullopt;
    return LoadForTag(platform::kTagClassOSType, platform::StringForOSType(fileType), base);
}

std::optional<AbstractType> AbstractType::Registry::FindTypeForFileTypeInSettings(const TypeMap& map,
                                                                                 FileType fileType,
                                                                                 const LazyType& base,
                                                                                 bool includeExtrinsic)
{
    const std::string baseIdentifier = base.GetIdentifier();
    for (const auto& [identifier, type] : map) {
        Impl& record = type.GetImpl();
        if ((record.IsExtrinsic() && !includeExtrinsic) || !record.GetFileTypes()) continue;
        if (!Holds(record.GetFileTypes(), fileType)) continue;
        // Only a direct super type counts here, unlike the search by extension.
        const std::vector<LazyType>& superTypes = record.GetSuperTypes();
        // A record whose only super type is public.text is not found for the base public.data
        // here, even if public.text conforms to public.data; the search by extension would accept
        // it through ConformsTo.
        if (std::any_of(superTypes.begin(), superTypes.end(),
                        [&](const LazyType& superType) { return superType.GetIdentifier() == baseIdentifier; })) {
            return AbstractType(std::make_shared<Impl>(record));
        }
    }
    return std::nullopt;
}

// The counterpart of MakeDynamicTypeForExtension, with the same order of reuse. A type made here
// carries the file type and no extension list.
AbstractType AbstractType::Registry::MakeDynamicTypeForFileType(FileType fileType, const LazyType& base)
{
    if (auto reused = FirstCached(&CachedDynamicTypes(), base, [&](Impl& record) {
            return Holds(record.GetInheritedFileTypes(), fileType);
        })) {
        return *reused;
    }
    if (auto saved = FindTypeForFileTypeInSettings(GetUserTypeSettings(), fileType, base, true)) return *saved;
    const std::string identifier = NewDynamicIdentifier();
    const std::optional<std::vector<FileType>> fileTypes = std::vector<FileType>{fileType};
    std::vector<LazyType> superTypes = DynamicSuperTypes(base);
    AddMediaSuperTypes(identifier, std::nullopt, fileTypes, superTypes);
    AddResourcePreservingSuperType(identifier, superTypes);
    return AbstractType(std::make_shared<Impl>(kLevelProgramDynamic, true, identifier, std::move(superTypes),
                                               std::nullopt, fileTypes, TypeSettings{}));
}

// ---- Cached lookups ----

AbstractType AbstractType::TypeForExtension(const std::string& extension, const LazyType& base)
{
    // Caching is kept apart from finding, so that TypeForLocalFile can look at a result and
    // discard it without caching it.
    return Registry::CacheType(Registry::FindTypeForExtension(extension, base));
}

// Leaves the result uncached, unlike TypeForFileName, which goes through TypeForExtension.
AbstractType AbstractType::Registry::FindTypeForFileName(const std::string& name, const LazyType& base)
{
    return FindTypeForExtension(Utilities::GetNameExtension(name), base);
}

AbstractType AbstractType::TypeForFileName(const std::string& name, const LazyType& base)
{
    return TypeForExtension(Utilities::GetNameExtension(name), base);
}

AbstractType AbstractType::TypeForLocalFile(const Utilities::FileRef& file, const LazyType& base)
{
    AbstractType type = Registry::FindTypeForFileName(file.GetName(), base);
    // The name decides unless it leads to a dynamic type or to one that conforms to the unknown
    // file. The Finder file type is then asked, and its answer stands even if it is dynamic too: a
    // file "a.xyz" with neither part known ends with the type made for its file type, not the one
    // for "xyz".
    if (type.IsDynamicType() || type.ConformsTo(*StandardTypes::UnknownFile())) {
        type = TypeForFileType(file.GetType(), base);
    }
    // Only the final choice is cached here, not a type from the name that was replaced above.
    return Registry::CacheType(type);
}
