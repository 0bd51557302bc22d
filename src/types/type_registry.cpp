#include "types/type_registry.h"

#include "platform/value.h"
#include "types/standard_types.h"

#include <string_view>
#include <unordered_map>

namespace {

using Registry = AbstractType::Registry;

constexpr std::string_view kSystemDynamicPrefix = "dyn.";
constexpr std::string_view kProgramDynamicPrefix = "com.ludralabs.Ludra.dyn.";

// The cache with two indexes beside it, so that the lookups' first walk
// visits only the records that can match, still in identifier order.
struct TypeCache {
    Registry::TypeMap types;
    // The same records by hash, for the look-up of one identifier.
    std::unordered_map<std::string, AbstractType> byIdentifier;
    std::unordered_map<std::string, Registry::TypeMap> byExtension;
    std::unordered_map<FileType, Registry::TypeMap> byFileType;
    Registry::TypeMap dynamic;
    // Counts the flushes, so that a record knows whether this cache holds it.
    uint64_t generation = 1;
};

TypeCache& Cache()
{
    static TypeCache cache;
    return cache;
}

}  // namespace

AbstractType AbstractType::Registry::GetType(const std::string& identifier)
{
    const auto& cached = Cache().byIdentifier;
    if (const auto found = cached.find(identifier); found != cached.end()) return found->second;
    std::optional<AbstractType> type = LoadTypeFromUniformTypes(identifier);
    if (!type) type = FindDeclaredType(GetUserTypeSettings(), identifier);
    if (!type) type = FindDeclaredType(GetBuiltinTypeSettings(), identifier);
    if (!type) type = FindDeclaredType(GetLegacyMappingTypes(), identifier);
    if (!type) type = AbstractType(std::make_shared<Impl>(kLevelNone, identifier, TypeSettings{}));
    return CacheType(*type);
}

AbstractType AbstractType::Registry::CacheType(const AbstractType& type)
{
    TypeCache& cache = Cache();
    if (type.GetImpl().GetCacheGeneration() == cache.generation) return type;
    const std::string& identifier = type.GetImpl().GetIdentifier();
    if (const auto found = cache.byIdentifier.find(identifier); found != cache.byIdentifier.end()) return found->second;
    type.GetImpl().SetCacheGeneration(cache.generation);
    cache.byIdentifier.emplace(identifier, type);
    cache.types.emplace(identifier, type);
    Impl& record = type.GetImpl();
    if (record.GetExtensions()) {
        for (const std::string& extension : *record.GetExtensions()) cache.byExtension[extension].emplace(identifier, type);
    }
    if (record.GetFileTypes()) {
        for (FileType fileType : *record.GetFileTypes()) cache.byFileType[fileType].emplace(identifier, type);
    }
    if (IsDynamicIdentifier(identifier)) cache.dynamic.emplace(identifier, type);
    return type;
}

std::optional<AbstractType> AbstractType::Registry::FindDeclaredType(const TypeMap& map, const std::string& identifier)
{
    const auto found = map.find(identifier);
    if (found == map.end() || found->second.GetImpl().IsExtrinsic()) return std::nullopt;
    return AbstractType(std::make_shared<Impl>(found->second.GetImpl()));
}

std::string AbstractType::Registry::NewDynamicIdentifier()
{
    return std::string(kProgramDynamicPrefix) + platform::Uuid::CreateRandom()->text();
}

bool AbstractType::Registry::IsDynamicIdentifier(const std::string& identifier)
{
    return identifier.rfind(kSystemDynamicPrefix, 0) == 0 || identifier.rfind(kProgramDynamicPrefix, 0) == 0;
}

const AbstractType::Registry::TypeMap& AbstractType::Registry::GetTypeCache()
{
    return Cache().types;
}

const AbstractType::Registry::TypeMap* AbstractType::Registry::CachedTypesWithExtension(const std::string& extension)
{
    const auto& index = Cache().byExtension;
    const auto found = index.find(extension);
    return found == index.end() ? nullptr : &found->second;
}

const AbstractType::Registry::TypeMap& AbstractType::Registry::CachedDynamicTypes()
{
    return Cache().dynamic;
}

const AbstractType::Registry::TypeMap* AbstractType::Registry::CachedTypesWithFileType(FileType fileType)
{
    const auto& index = Cache().byFileType;
    const auto found = index.find(fileType);
    return found == index.end() ? nullptr : &found->second;
}

void AbstractType::Registry::ClearTypeCache()
{
    SaveDynamicTypes();
    TypeCache& cache = Cache();
    ++cache.generation;
    cache.types.clear();
    cache.byIdentifier.clear();
    cache.byExtension.clear();
    cache.byFileType.clear();
    cache.dynamic.clear();
    GetUserTypeSettings(true);
}

void AbstractType::Registry::FlushCaches()
{
    ClearTypeCache();
    for (const LazyType& constant : StandardTypes::All()) constant.Reset();
}

void AbstractType::Registry::AddResourcePreservingSuperType(const std::string& identifier,
                                                            std::vector<LazyType>& superTypes)
{
    for (const LazyType* preserving : {&StandardTypes::StuffItArchive(), &StandardTypes::StuffIt(),
                                       &StandardTypes::StuffItX(), &StandardTypes::BinHex()}) {
        if (preserving->GetIdentifier() == identifier) {
            superTypes.push_back(StandardTypes::ResourcePreserving());
            return;
        }
    }
}
