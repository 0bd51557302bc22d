// The settings of a record are merged from their sources the first time a
// getter asks for them, one setting at a time: the old extension mappings
// (level 1), the bundle's built-in declarations (2), the desktop's
// applications (4) and the user's settings with the built-in defaults (6).
// A source's value replaces the record's only when its level is higher.
#include "types/type_registry.h"

#include "core/log_object.h"
#include "platform/bundle.h"
#include "system/applications_processes.h"
#include "types/application_names.h"
#include "types/standard_types.h"

#include <algorithm>
#include <array>

namespace {

using Registry = AbstractType::Registry;

constexpr const char* kTypeAliasesKey = "com.ludralabs.TypeAliases";
constexpr uint32_t kEveryRole = 0xFFFFFFFF;
constexpr uint32_t kViewerRole = 2;
constexpr uint32_t kEditorRole = 4;

// The types whose default applications and editors public.data offers.
constexpr std::array<const char*, 5> kCommonTypes = {"public.jpeg", "com.compuserve.gif", "public.png", "public.tiff",
                                                     "public.plain-text"};

bool IsCommonType(const std::string& identifier)
{
    return std::find(kCommonTypes.begin(), kCommonTypes.end(), identifier) != kCommonTypes.end();
}

struct AliasTable {
    platform::DictionaryRef table;
    bool read = false;
};

AliasTable& Aliases()
{
    static AliasTable aliases;
    return aliases;
}

const platform::DictionaryRef& TypeAliasTable()
{
    AliasTable& aliases = Aliases();
    if (!aliases.read) {
        aliases.read = true;
        if (platform::Bundle* bundle = Utilities::ownBundleWithInfoKey(kTypeAliasesKey)) {
            aliases.table = platform::As<platform::Dictionary>(bundle->infoDictionary()->find(kTypeAliasesKey));
            if (!aliases.table) {
                Utilities::Log::shared().log(Utilities::LogFlag::Error,
                                             std::string(kTypeAliasesKey) + " of the bundle is not a dictionary", true);
            }
        }
    }
    return aliases.table;
}

template <class T>
void TakeHigher(TypeSetting<T>& own, const TypeSetting<T>& source)
{
    if (source.level > own.level) own = source;
}

}  // namespace

void AbstractType::Impl::LoadSettings(uint32_t mask, Impl& requesting)
{
    if ((mLoadedSettings & mask) == mask) return;
    // Every step sees the mask as it was on entry; a step that throws
    // leaves the bits clear, so the next request merges again.
    MergeLegacySettings(mask, requesting);
    MergeSettings(mask, Registry::GetBuiltinTypeSettings(), requesting, true);
    LoadApplications(mask);
    MergeSettings(mask, Registry::GetUserTypeSettings(), requesting, true);
    mLoadedSettings |= mask;
}

void AbstractType::Impl::MergeSettings(uint32_t mask, const std::map<std::string, AbstractType>& settings,
                                       Impl& requesting, bool resolveAliases)
{
    const std::string key = resolveAliases ? Registry::ResolveTypeAlias(mIdentifier) : mIdentifier;
    const auto found = settings.find(key);
    if (found == settings.end()) return;
    const TypeSettings& source = found->second.GetImpl().Settings();
    const uint32_t wanted = mask & ~mLoadedSettings;
    if (wanted & kSettingCanAutoDecode) TakeHigher(mSettings.canAutoDecode, source.canAutoDecode);
    if (wanted & kSettingAutoDecode) TakeHigher(mSettings.autoDecode, source.autoDecode);
    if (wanted & kSettingTransferAction) TakeHigher(mSettings.transferAction, source.transferAction);
    if (wanted & kSettingTransferMode) TakeHigher(mSettings.transferMode, source.transferMode);
    if (wanted & kSettingOutgoingType) TakeHigher(mSettings.outgoingType, source.outgoingType);
    if (wanted & kSettingAppendOutgoingExtension) {
        TakeHigher(mSettings.appendOutgoingExtension, source.appendOutgoingExtension);
    }
    if (wanted & kSettingApplication) TakeHigher(mSettings.application, source.application);
    if (wanted & kSettingEditor) TakeHigher(mSettings.editor, source.editor);
    // The generic type offers the common types' applications, except to
    // those types themselves (whose walks reach it while the list is made).
    if (mIdentifier == StandardTypes::Data().GetIdentifier() && !IsCommonType(requesting.mIdentifier)) {
        if (wanted & kSettingApplications) {
            mApplications = TypeSetting<ApplicationList>(kLevelBuiltin, Registry::GetCommonTypeApplications(kEveryRole));
        }
        if (wanted & kSettingEditors) {
            mEditors = TypeSetting<ApplicationList>(kLevelBuiltin, Registry::GetCommonTypeApplications(kEditorRole));
        }
    }
}

void AbstractType::Impl::MergeLegacySettings(uint32_t mask, Impl& requesting)
{
    Registry::TypeMap& legacy = Registry::GetLegacyMappingTypes();
    if (mLevel == kLevelLegacyMapping) {
        MergeSettings(mask, legacy, requesting, false);
        return;
    }
    // Any other record takes only an outgoing type from the mappings, and
    // only one that every mapping of its extensions and file types agrees on.
    if ((mask & kSettingOutgoingType) == 0 || (mLoadedSettings & kSettingOutgoingType) != 0 || legacy.empty()) return;
    std::vector<AbstractType> matches;
    if (const auto extensions = GetInheritedExtensions()) {
        for (const std::string& extension : *extensions) {
            if (auto match = Registry::FindTypeForExtensionInSettings(legacy, extension, StandardTypes::Data(), false)) {
                matches.push_back(*match);
            }
        }
    }
    if (const auto fileTypes = GetInheritedFileTypes()) {
        for (FileType fileType : *fileTypes) {
            if (auto match = Registry::FindTypeForFileTypeInSettings(legacy, fileType, StandardTypes::Data(), false)) {
                matches.push_back(*match);
            }
        }
    }
    if (matches.empty()) return;
    const AbstractType candidate = matches.front().GetOutgoingType();
    for (size_t index = 1; index < matches.size(); ++index) {
        if (matches[index].GetOutgoingType() != candidate) return;
    }
    mSettings.outgoingType = TypeSetting<LazyType>(kLevelLegacyMapping, LazyType(candidate.GetIdentifier()));
}

std::string AbstractType::Registry::ResolveTypeAlias(const std::string& identifier)
{
    const platform::DictionaryRef& table = TypeAliasTable();
    if (!table) return identifier;
    if (const auto target = platform::As<platform::String>(table->find(identifier))) return target->utf8();
    return identifier;
}

void AbstractType::Registry::SetTypeAliasTableForTesting(platform::DictionaryRef table)
{
    Aliases() = AliasTable{std::move(table), true};
}

ApplicationList AbstractType::Registry::GetCommonTypeApplications(uint32_t role)
{
    std::vector<Utilities::ApplicationRef> applications;
    for (const char* identifier : kCommonTypes) {
        const AbstractType type(identifier);
        const std::optional<Utilities::ApplicationRef> application =
            (role & kViewerRole) != 0 ? type.GetApplication() : type.GetEditor();
        if (application) applications.push_back(*application);
    }
    return NameAndSortApplications(applications);
}
