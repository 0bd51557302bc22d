#include "types/legacy_mappings.h"

#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "types/standard_types.h"
#include "types/type_registry.h"

namespace {

using Registry = AbstractType::Registry;

constexpr uint32_t kNoCode = 0x3F3F3F3F;  // '????'
constexpr uint32_t kBinaryFlag = 1;
constexpr uint32_t kResourceForkFlag = 2;

class NoLegacyMappings final : public LegacyMappingSource {
public:
    int64_t Size() override { return 0; }
    LegacyMapEntry EntryAt(int64_t) override { return {}; }
};

std::shared_ptr<LegacyMappingSource>& InstalledSource()
{
    static std::shared_ptr<LegacyMappingSource> source = std::make_shared<NoLegacyMappings>();
    return source;
}

struct LegacyTable {
    Registry::TypeMap types;
    bool loaded = false;
};

LegacyTable& Table()
{
    static LegacyTable table;
    return table;
}

std::string Decoded(const std::string& bytes)
{
    return Utilities::FromUTF8OrMacRoman(bytes);
}

AbstractType RecordForEntry(const LegacyMapEntry& entry)
{
    using Impl = AbstractType::Impl;
    const std::string identifier = "com.ludralabs.internetconfig." + Decoded(entry.entryName);
    const bool binary = (entry.flags & kBinaryFlag) != 0;
    std::string extension = Decoded(entry.extension);
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    std::vector<std::string> extensions;
    if (!extension.empty()) extensions.push_back(extension);
    std::vector<FileType> fileTypes;
    if (entry.fileType != 0 && entry.fileType != kNoCode) fileTypes.push_back(entry.fileType);
    std::vector<LazyType> superTypes{binary ? StandardTypes::Data() : StandardTypes::Text()};
    Registry::AddMediaSuperTypes(identifier, extensions, fileTypes, superTypes);
    Registry::AddResourcePreservingSuperType(identifier, superTypes);
    const uint32_t creator = entry.fileCreator == kNoCode ? 0 : entry.fileCreator;
    TypeSettings settings;
    settings.application = TypeSetting<Utilities::LazyApplicationRef>(kLevelLegacyMapping,
                                                                      Utilities::LazyApplicationRef(creator));
    const LazyType& outgoing = (entry.flags & kResourceForkFlag) != 0 ? StandardTypes::ResourcePreserving()
                               : binary                                ? StandardTypes::Data()
                                                                       : StandardTypes::Text();
    settings.outgoingType = TypeSetting<LazyType>(kLevelLegacyMapping, LazyType(outgoing.GetIdentifier()));
    return AbstractType(std::make_shared<Impl>(kLevelLegacyMapping, true, identifier, std::move(superTypes),
                                               std::move(extensions), std::move(fileTypes), std::move(settings)));
}

void Import(LegacyMappingSource& source, Registry::TypeMap& types)
{
    const int64_t size = source.Size();
    int64_t position = 0;
    while (position < size) {
        const LegacyMapEntry entry = source.EntryAt(position);
        // An entry that claims no length would never advance: the map is
        // damaged from there on.
        if (entry.totalLength <= 0) break;
        AbstractType record = RecordForEntry(entry);
        const std::string identifier = record.GetIdentifier();
        types.insert_or_assign(identifier, std::move(record));
        position += entry.totalLength;
    }
}

}  // namespace

void InstallLegacyMappingSource(std::shared_ptr<LegacyMappingSource> source)
{
    InstalledSource() = source ? std::move(source) : std::make_shared<NoLegacyMappings>();
}

void ResetLegacyMappingsForTesting()
{
    Table() = LegacyTable();
}

AbstractType::Registry::TypeMap& AbstractType::Registry::GetLegacyMappingTypes()
{
    LegacyTable& table = Table();
    if (table.loaded) return table.types;
    // Set first: the records' own lookups may ask for the table again.
    table.loaded = true;
    try {
        Import(*InstalledSource(), table.types);
    } catch (...) {
        LogCurrentException();
    }
    return table.types;
}
