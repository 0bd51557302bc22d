// The type registry: one record per identifier for the whole run, built from
// the first source that knows the identifier (the system's declarations, the
// user's type settings, the built-in declarations, the old extension
// mappings) or as a bare record, and kept in one cache ordered by identifier.
// Also the lookups' uncached steps, the dynamic identifiers, and the kind
// texts and icons of types.
#pragma once

#include "platform/value.h"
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

    // ---- The settings sources ----
    // The user's type settings with the built-in defaults (level 6): filled
    // on the first call and whenever reload is set.
    static TypeMap& GetUserTypeSettings(bool reload = false);
    // The bundle's built-in declarations (level 2), filled once.
    static TypeMap& GetBuiltinTypeSettings();
    // The ten built-in default records, from the legacy preferences.
    static void AddDefaultTypeSettings(TypeMap& map);
    // Reads every entry of a stored type settings dictionary into the map at
    // the level; a malformed entry or value is logged and skipped.
    static void ReadTypeSettings(TypeMap& map, uint32_t level, const platform::Dictionary& settings);
    // The old extension mappings (level 1), imported once per run.
    static TypeMap& GetLegacyMappingTypes();
    // The target the bundle's type aliases name for the identifier, else the
    // identifier itself (one step only).
    static std::string ResolveTypeAlias(const std::string& identifier);
    // Replaces the bundle's alias table (tests only).
    static void SetTypeAliasTableForTesting(platform::DictionaryRef table);
    // The labelled applications (role with the viewer bit) or editors of the
    // common types: what public.data offers.
    static ApplicationList GetCommonTypeApplications(uint32_t role);
    // Nothing to do: every setter saves at once.
    static void Save();

    // ---- The cache ----
    static const TypeMap& GetTypeCache();
    // Empties the cache and the resolved slots of the standard types, so
    // that every record is built again from the sources.
    static void FlushCaches();
    // Saves the dynamic types, empties the cache and reloads the user's
    // type settings.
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
