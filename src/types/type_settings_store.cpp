// The two settings sources the program keeps itself: the user's type
// settings ("Types v2" of the application's user defaults, read with the
// fallback to the older "Types", beside ten built-in default records) and
// the bundle's built-in declarations ("com.ludralabs.Types" of Info.plist);
// and the saving of a type's entry after every change.
#include "types/type_registry.h"

#include "core/error_alerts.h"
#include "core/localized_string.h"
#include "core/log_object.h"
#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "core/user_action.h"
#include "platform/bundle.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "system/applications_processes.h"
#include "types/standard_types.h"
#include "types/type_windows.h"

namespace {

using Registry = AbstractType::Registry;

constexpr int32_t kIOError = -36;
constexpr const char* kUserTypesKey = "Types v2";
constexpr const char* kOlderUserTypesKey = "Types";
constexpr const char* kBuiltinTypesKey = "com.ludralabs.Types";

// The flag is separate from the map because an empty map is a valid result of loading and must not
// cause another read.
struct SettingsMap {
    Registry::TypeMap map;
    bool loaded = false;
};

SettingsMap& UserSettings()
{
    static SettingsMap settings;
    return settings;
}

SettingsMap& BuiltinSettings()
{
    static SettingsMap settings;
    return settings;
}

platform::UserDefaults& Defaults()
{
    return platform::UserDefaults::Domain(platform::kApplicationDomain);
}

// The older key is also used when "Types v2" exists but is not a dictionary. The two are never
// combined: once "Types v2" holds a dictionary, "Types" is no longer looked at.
platform::DictionaryRef StoredUserTypeSettings()
{
    platform::UserDefaults& defaults = Defaults();
    if (auto stored = platform::As<platform::Dictionary>(defaults.copyValue(kUserTypesKey))) return stored;
    return platform::As<platform::Dictionary>(defaults.copyValue(kOlderUserTypesKey));
}

// The stored dictionary to add entries to: "Types v2", else a copy of
// "Types" (so that the first save keeps the older entries), else empty.
platform::DictionaryBuilder CopyUserTypeSettingsDictionary()
{
    const platform::DictionaryRef stored = StoredUserTypeSettings();
    return stored ? platform::DictionaryBuilder(stored) : platform::DictionaryBuilder();
}

// While saving fails, the user hears of it once; the records in memory keep
// the new values for the run.
bool& SaveFailureReported()
{
    static bool reported = false;
    return reported;
}

// Writes the whole dictionary under "Types v2" and synchronizes at once, so that a failure shows
// up here. Both kinds of failure are thrown only to reach the handler below, which reports or logs
// them; callers get no result to check.
void StoreUserTypeSettings(const platform::DictionaryBuilder& settings)
{
    platform::UserDefaults& defaults = Defaults();
    try {
        if (!defaults.setValue(kUserTypesKey, settings.build())) {
            ThrowWithBacktrace(std::invalid_argument("The file type settings cannot be stored"));
        }
        if (const std::error_code failure = defaults.synchronize()) {
            // Only codes of the generic and system categories are errno values. A code 3 of some
            // other category would be misread as an errno, so it is replaced by EIO, while ENOSPC
            // from the system category is passed on unchanged.
            const bool isErrno =
                failure.category() == std::generic_category() || failure.category() == std::system_category();
            const int code = isErrno ? failure.value() : EIO;
            ThrowWithBacktrace(OSError(kIOError, code, defaults.filePath().string()));
        }
        // A successful save arms the alert again. For the sequence fail, fail, succeed, fail, the
        // user sees the first and the last failure, and the second goes to the log only.
        SaveFailureReported() = false;
    } catch (...) {
        if (SaveFailureReported()) {
            LogCurrentException();
            return;
        }
        // Set before reporting, so that another save failing while the report is under way is
        // logged and does not raise a second alert.
        SaveFailureReported() = true;
        ScopedUserAction action(
            LocalizedString("The file type settings could not be saved", "Saving file type settings error message"));
        ReportCurrentException();
    }
}

TypeSettings DefaultSettings()
{
    return TypeSettings{};
}

// The values from the older preferences get the user level, so in a merge they replace values from
// the mappings, the built-in declarations and the desktop's applications.
TypeSetting<bool> UserFlag(bool value)
{
    return TypeSetting<bool>(kLevelUser, value);
}

// These preferences supply a creator code and, for editors, a name; the bundle identifier is left
// unset.
TypeSetting<Utilities::LazyApplicationRef> UserApplication(uint32_t creator,
                                                            std::optional<std::string> name = std::nullopt)
{
    return TypeSetting<Utilities::LazyApplicationRef>(
        kLevelUser, Utilities::LazyApplicationRef(creator, std::nullopt, std::move(name)));
}

}  // namespace

// Each default replaces the whole record of its identifier, including one read earlier from the
// stored settings. It therefore has to run before the stored settings are read, never after them.
void AbstractType::Registry::AddDefaultTypeSettings(TypeMap& map)
{
    auto add = [&map](const LazyType& type, TypeSettings settings) {
        const std::string identifier = type.GetIdentifier();
        // The record is built directly from its identifier and settings, without extensions, file
        // types or super types; it serves as a source for merging settings.
        map.insert_or_assign(identifier, AbstractType(std::make_shared<Impl>(kLevelUser, identifier, std::move(settings))));
    };
    TypeSettings text = DefaultSettings();
    text.appendOutgoingExtension = UserFlag(LegacyTextAppendExtension.Get());
    text.application = UserApplication(LegacyTextApplicationCreator.Get());
    text.editor = UserApplication(LegacyTextEditorCreator.Get(), LegacyTextEditorName.Get());
    add(StandardTypes::Text(), std::move(text));

    TypeSettings image = DefaultSettings();
    image.editor = UserApplication(LegacyImageEditorCreator.Get(), LegacyImageEditorName.Get());
    add(StandardTypes::Image(), std::move(image));

    TypeSettings data = DefaultSettings();
    data.appendOutgoingExtension = UserFlag(LegacyDataAppendExtension.Get());
    data.application = UserApplication(LegacyDataApplicationCreator.Get());
    add(StandardTypes::Data(), std::move(data));

    // For types that can be decoded, canAutoDecode is fixed to true, and the preference decides
    // only whether decoding happens by itself.
    auto decodable = [](bool autoDecode) {
        TypeSettings settings = DefaultSettings();
        settings.canAutoDecode = UserFlag(true);
        settings.autoDecode = UserFlag(autoDecode);
        return settings;
    };
    TypeSettings binHex = decodable(LegacyBinHexAutoDecode.Get());
    binHex.appendOutgoingExtension = UserFlag(LegacyBinHexAppendExtension.Get());
    add(StandardTypes::BinHex(), std::move(binHex));
    TypeSettings macBinary = decodable(LegacyMacBinaryAutoDecode.Get());
    macBinary.appendOutgoingExtension = UserFlag(LegacyMacBinaryAppendExtension.Get());
    add(StandardTypes::MacBinary(), std::move(macBinary));
    add(StandardTypes::MacHost(), decodable(LegacyMacHostAutoDecode.Get()));
    add(StandardTypes::AppleSingle(), decodable(LegacyAppleSingleAutoDecode.Get()));
    // One preference drives all three StuffIt types, so they start with the same value; stored
    // entries can still make them differ.
    add(StandardTypes::StuffItX(), decodable(LegacyStuffItAutoDecode.Get()));
    add(StandardTypes::StuffIt(), decodable(LegacyStuffItAutoDecode.Get()));
    add(StandardTypes::StuffItArchive(), decodable(LegacyStuffItAutoDecode.Get()));
}

// Returns the shared map itself, not a copy. A reload works on that same map, so references to it
// stay valid, but a type whose stored entry has since disappeared keeps its record unless it is
// one of the defaults.
AbstractType::Registry::TypeMap& AbstractType::Registry::GetUserTypeSettings(bool reload)
{
    SettingsMap& settings = UserSettings();
    if (settings.loaded && !reload) return settings.map;
    // A reload replaces the records it reads and keeps the others.
    AddDefaultTypeSettings(settings.map);
    // Read after the defaults, so that a stored entry wins over the default of the same type; both
    // have the user level, and level alone would not decide between them.
    if (const platform::DictionaryRef stored = StoredUserTypeSettings()) {
        ReadTypeSettings(settings.map, kLevelUser, *stored);
    }
    // Set only once everything is read: if reading throws, the next call starts again.
    settings.loaded = true;
    return settings.map;
}

AbstractType::Registry::TypeMap& AbstractType::Registry::GetBuiltinTypeSettings()
{
    SettingsMap& settings = BuiltinSettings();
    if (settings.loaded) return settings.map;
    // Set before reading, unlike for the user's settings: the declarations are tried once per run,
    // and a missing or unusable dictionary is neither looked up nor logged again.
    settings.loaded = true;
    if (platform::Bundle* bundle = Utilities::ownBundleWithInfoKey(kBuiltinTypesKey)) {
        if (const auto declarations =
                platform::As<platform::Dictionary>(bundle->infoDictionary()->find(kBuiltinTypesKey))) {
            ReadTypeSettings(settings.map, kLevelBuiltin, *declarations);
        } else {
            Utilities::Log::shared().log(Utilities::LogFlag::Error,
                                         std::string(kBuiltinTypesKey) + " of the bundle is not a dictionary", true);
        }
    }
    return settings.map;
}

// Reads the stored dictionary, replaces this type's entry and writes everything back, so entries
// of other types survive even if they have no record in memory. The windows are refreshed even
// when storing failed, because the new values are in effect for this run anyway.
void AbstractType::Impl::SaveUserSettings(bool refresh)
{
    platform::DictionaryBuilder settings = CopyUserTypeSettingsDictionary();
    settings.set(mIdentifier, WriteSettings());
    StoreUserTypeSettings(settings);
    if (refresh) {
        RecomputeKindsInAllWindows();
        RefreshInfoWindows();
    }
}

// Gathers all cached dynamic types into one dictionary and stores it once, rather than
// synchronizing the defaults for each type. With none cached it returns before touching the
// defaults. The windows are not refreshed.
void AbstractType::Registry::SaveDynamicTypes()
{
    const TypeMap& dynamic = CachedDynamicTypes();
    if (dynamic.empty()) return;
    platform::DictionaryBuilder settings = CopyUserTypeSettingsDictionary();
    for (const auto& [identifier, type] : dynamic) settings.set(identifier, type.GetImpl().WriteSettings());
    StoreUserTypeSettings(settings);
}

// Nothing is left to write here, since SaveUserSettings and SaveDynamicTypes each store their
// entries themselves.
void AbstractType::Registry::Save() {}
