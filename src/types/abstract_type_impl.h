// The record behind an AbstractType handle: the declaration of one type and
// its settings, each with the level of the source that gave it (0 unset, 1
// old extension mappings, 2 built-in declarations, 4 the desktop's
// applications, 6 the user and the built-in defaults; a higher level wins).
#pragma once

#include "platform/value.h"
#include "types/abstract_type.h"

#include <map>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The levels of records and settings.
inline constexpr uint32_t kLevelNone = 0;
inline constexpr uint32_t kLevelLegacyMapping = 1;
inline constexpr uint32_t kLevelBuiltin = 2;
inline constexpr uint32_t kLevelProgramDynamic = 3;
inline constexpr uint32_t kLevelLaunchServices = 4;
inline constexpr uint32_t kLevelUniformTypes = 5;
inline constexpr uint32_t kLevelUser = 6;

// The bits of the loaded-settings mask, one per setting.
inline constexpr uint32_t kSettingCanAutoDecode = 0x001;
inline constexpr uint32_t kSettingAutoDecode = 0x002;
inline constexpr uint32_t kSettingAppendOutgoingExtension = 0x004;
inline constexpr uint32_t kSettingTransferAction = 0x008;
inline constexpr uint32_t kSettingTransferMode = 0x010;
inline constexpr uint32_t kSettingOutgoingType = 0x020;
inline constexpr uint32_t kSettingApplications = 0x040;
inline constexpr uint32_t kSettingApplication = 0x080;
inline constexpr uint32_t kSettingEditors = 0x100;
inline constexpr uint32_t kSettingEditor = 0x200;

template <class T>
struct TypeSetting {
    uint32_t level = kLevelNone;
    std::optional<T> value;

    TypeSetting() = default;
    TypeSetting(uint32_t settingLevel, std::optional<T> settingValue)
        : level(settingValue ? settingLevel : kLevelNone), value(std::move(settingValue))
    {
    }
};

// The eight settings the record constructors take (the two application
// lists come only from the desktop and the common types).
struct TypeSettings {
    TypeSetting<bool> canAutoDecode;
    TypeSetting<bool> autoDecode;
    TypeSetting<AbstractType::ETransferAction> transferAction;
    TypeSetting<bool> appendOutgoingExtension;
    TypeSetting<TransferMode> transferMode;
    TypeSetting<LazyType> outgoingType;
    TypeSetting<Utilities::LazyApplicationRef> application;
    TypeSetting<Utilities::LazyApplicationRef> editor;
};

class AbstractType::Impl {
public:
    // A settings-only record: it declares nothing and only carries settings
    // for a type declared elsewhere.
    Impl(uint32_t level, std::string identifier, TypeSettings settings);
    // A declared record; the extensions are kept lower-cased.
    Impl(uint32_t level, bool undeclared, std::string identifier, std::vector<LazyType> superTypes,
         std::optional<std::vector<std::string>> extensions, std::optional<std::vector<FileType>> fileTypes,
         TypeSettings settings);
    Impl(const Impl&) = default;

    const std::string& GetIdentifier() const { return mIdentifier; }
    uint32_t GetLevel() const { return mLevel; }
    bool IsUndeclared() const { return mUndeclared; }
    bool IsExtrinsic() const { return mExtrinsic; }
    const std::optional<std::vector<std::string>>& GetExtensions() const { return mExtensions; }
    const std::optional<std::vector<FileType>>& GetFileTypes() const { return mFileTypes; }

    // The super types with every one that leads back to this record left
    // out; computed on the first call.
    const std::vector<LazyType>& GetSuperTypes();
    bool ConformsTo(const std::string& identifier);

    // The record's own list when set (even empty), else the first set list
    // of the super types, depth first.
    std::optional<std::vector<std::string>> GetInheritedExtensions();
    std::optional<std::vector<FileType>> GetInheritedFileTypes();

    // Merges the sources of the settings in the mask that are not loaded yet,
    // on behalf of the requesting record: the old extension mappings, the
    // built-in declarations, the desktop's applications, the user's
    // settings; a higher level wins.
    void LoadSettings(uint32_t mask, Impl& requesting);
    void MergeLegacySettings(uint32_t mask, Impl& requesting);
    // Takes the settings of the map's entry for the record (under its alias
    // target when resolving) whose level is higher than the record's own.
    void MergeSettings(uint32_t mask, const std::map<std::string, AbstractType>& settings, Impl& requesting,
                       bool resolveAliases);
    // The applications the desktop associates with the type (level 4).
    void LoadApplications(uint32_t mask);
    // The record's stored entry: every user-level setting, and its
    // declaration when the user's settings or the program made the type.
    platform::DictionaryRef WriteSettings();
    // Writes the record's entry into the stored user type settings; with
    // refreshing, every window that shows kinds or settings is told.
    void SaveUserSettings(bool refresh);
    uint32_t GetLoadedSettings() const { return mLoadedSettings; }

    TypeSettings& Settings() { return mSettings; }
    TypeSetting<ApplicationList>& Applications() { return mApplications; }
    TypeSetting<ApplicationList>& Editors() { return mEditors; }

    // The flush generation of the type cache that holds the record (0: none),
    // so that handing out a cached record again costs no look-up. A copy of
    // a record is in no cache.
    uint64_t GetCacheGeneration() const { return mCacheMark.generation; }
    void SetCacheGeneration(uint64_t generation) { mCacheMark.generation = generation; }

    std::optional<std::string>& DescriptionCache() { return mDescription; }
    std::optional<Utilities::Icon>& IconCache() { return mIcon; }
    void MarkLoaded(uint32_t mask) { mLoadedSettings |= mask; }

private:
    uint32_t mLevel;
    bool mUndeclared;
    std::string mIdentifier;
    bool mExtrinsic;
    std::vector<LazyType> mSuperTypes;
    bool mCyclesRemoved = false;
    bool mRemovingCycles = false;  // while set, the record has no super types
    std::optional<std::string> mDescription;
    std::optional<Utilities::Icon> mIcon;
    std::optional<std::vector<std::string>> mExtensions;
    std::optional<std::vector<FileType>> mFileTypes;
    TypeSettings mSettings;
    TypeSetting<ApplicationList> mApplications;
    TypeSetting<ApplicationList> mEditors;
    uint32_t mLoadedSettings = 0;
    struct CacheMark {
        uint64_t generation = 0;
        CacheMark() = default;
        CacheMark(const CacheMark&) {}
        CacheMark& operator=(const CacheMark&) { return *this; }
    } mCacheMark;
};
