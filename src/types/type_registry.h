// The type registry: one record per identifier for the whole run, built from
// the first source that knows the identifier (the system's declarations, the
// user's type settings, the built-in declarations, the old extension
// mappings) or as a bare record, and kept in one cache ordered by identifier.
// Also the lookups' uncached steps, the dynamic identifiers, and the kind
// texts and icons of types.
#pragma once

#include "types/abstract_type_impl.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class AbstractType::Registry {
public:
    // Ordered by the identifiers' bytes, so that a walk's first match is the
    // match with the smallest identifier.
    using TypeMap = std::map<std::string, AbstractType>;

    // ---- Records by identifier ----
    static AbstractType GetType(const std::string& identifier);
    // A new, uncached record from the system's declaration (level 5).
    static std::optional<AbstractType> LoadTypeFromUniformTypes(const std::string& identifier);
    // Caches the record unless one of its identifier is cached already;
    // returns the cached one (the earlier one wins).
    static AbstractType CacheType(const AbstractType& type);
    // A copy of the map's record, unless it is missing or extrinsic.
    static std::optional<AbstractType> FindDeclaredType(const TypeMap& map, const std::string& identifier);
    static std::string NewDynamicIdentifier();
    static bool IsDynamicIdentifier(const std::string& identifier);

    // ---- Super types added to declarations ----
    static void AddMediaSuperTypes(const std::string& identifier, const std::optional<std::vector<std::string>>& extensions,
                                   const std::optional<std::vector<FileType>>& fileTypes,
                                   std::vector<LazyType>& superTypes);
    static void AddResourcePreservingSuperType(const std::string& identifier, std::vector<LazyType>& superTypes);

    // ---- The settings sources (filled by the settings storage and the
    // legacy import; empty until those are read) ----
    static TypeMap& GetUserTypeSettings();
    static TypeMap& GetBuiltinTypeSettings();
    static TypeMap& GetLegacyMappingTypes();

    // ---- The cache ----
    static const TypeMap& GetTypeCache();
    // Empties the cache and the resolved slots of the standard types, so
    // that every record is built again.
    static void FlushCaches();
    static void ClearTypeCache();
    // Writes the cached dynamic types into the user's type settings.
    static void SaveDynamicTypes();
    // The cached records whose own extensions (or file types) hold the
    // extension exactly, in identifier order: what the lookups' first walk
    // over the whole cache can match.
    static const TypeMap* CachedTypesWithExtension(const std::string& extension);
    static const TypeMap* CachedTypesWithFileType(FileType fileType);
    // The cached dynamic records, in identifier order.
    static const TypeMap& CachedDynamicTypes();

    // ---- Uncached steps of the lookups ----
    static AbstractType FindTypeForExtension(const std::string& extension, const LazyType& base);
    static AbstractType FindTypeForFileName(const std::string& name, const LazyType& base);
    // The lookup by file type's first step: the cache.
    static std::optional<AbstractType> FirstCachedWithFileType(FileType fileType, const LazyType& base);
    static std::optional<AbstractType> LoadTypeForExtensionFromUniformTypes(const std::string& extension,
                                                                           const LazyType& base);
    static std::optional<AbstractType> LoadTypeForFileTypeFromUniformTypes(FileType fileType, const LazyType& base);
    static std::optional<AbstractType> FindTypeForExtensionInSettings(const TypeMap& map, const std::string& extension,
                                                                      const LazyType& base, bool includeExtrinsic);
    static std::optional<AbstractType> FindTypeForFileTypeInSettings(const TypeMap& map, FileType fileType,
                                                                     const LazyType& base, bool includeExtrinsic);
    static AbstractType MakeDynamicTypeForExtension(const std::string& extension, const LazyType& base);
    static AbstractType MakeDynamicTypeForFileType(FileType fileType, const LazyType& base);

    // ---- Kind texts and icons ----
    static std::string LoadTypeDescription(const std::string& identifier,
                                           const std::optional<std::vector<std::string>>& extensions,
                                           const std::optional<Utilities::ApplicationRef>& application,
                                           const std::optional<std::vector<FileType>>& fileTypes, bool isFolder,
                                           bool isAlias, bool stuffItDecodable);
    static Utilities::Icon LoadTypeIcon(const std::string& identifier,
                                        const std::optional<std::vector<std::string>>& extensions,
                                        const std::optional<Utilities::ApplicationRef>& application,
                                        const std::optional<std::vector<FileType>>& fileTypes, bool isFolder,
                                        bool stuffItDecodable);
};
