/*
 * Holds one table that pairs the preferences with their user-defaults key and default value, and
 * runs the tests over it. Rows hide the differing value types behind two functions, one comparing
 * the current value with the default and one setting a different value through the Other
 * overloads. The tests walk the rows to check defaults, registry order and the keys written by a
 * save, while a fake keychain stands in for the place where the proxy password goes. The
 * preferences are global objects shared by the tests, so each test relies on the FreshPreferences
 * fixture and on installing its keychain before the password is read or set.
 */
#include "prefs/preferences_table.h"

#include "prefs/preference_sync_list.h"
#include "prefs/proxy_password_storage.h"

#include "platform/user_defaults.h"
#include "support/test_home.h"
#include "fresh_preferences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

namespace fs = std::filesystem;
using Utilities::Alias;

namespace {

// Packs a four-letter code with its first letter in the top byte, so "ttxt" gives 0x74747874. The
// parameter is an array of five, four letters and the closing NUL, so a literal of another length
// does not compile. Going through uint8_t keeps a letter above 0x7F from being sign-extended over
// the bytes beside it.
constexpr unsigned int Code(const char (&text)[5])
{
    return unsigned(uint8_t(text[0])) << 24 | unsigned(uint8_t(text[1])) << 16 | unsigned(uint8_t(text[2])) << 8 |
           unsigned(uint8_t(text[3]));
}

// A value different from the one given, of every preference type.
bool Other(bool value)
{
    return !value;
}
// bool is arithmetic too, but the plain overload above wins for it. That matters because true + 1
// cast back to bool is still true, which would not be a different value.
template <class T>
T Other(T value) requires std::is_arithmetic_v<T>
{
    // The sum is an int and is cut back to T, so DataPortMax goes from 65535 to 0. The result need
    // not be one that a preference accepts when reading: PreferredNormalizationForm goes from 2 to
    // 3, which the fall-through test expects to be passed over. It therefore suits checks on which
    // keys are written, not checks that read the value back.
    return static_cast<T>(value + 1);
}
// Appending works for empty text as well: the proxy password goes from "" to "x", the value looked
// for in the keychain at the end of the key test.
std::string Other(const std::string& value)
{
    return value + "x";
}
// Moving one edge is enough to make the frame unequal. The cast is needed because top + 1 is an
// int, and braces do not allow narrowing it to int16_t.
Rect Other(const Rect& value)
{
    return Rect{int16_t(value.top + 1), value.left, value.bottom, value.right};
}
// The argument is ignored: the result points at the test's home folder whatever was there before,
// so it differs only from an alias that does not already point there.
Alias Other(const Alias&)
{
    return Alias(Utilities::FileRef(test_support::TestHome().string(), false));
}

// Describes one preference without its value type, so that flags, numbers, text, frames and
// aliases fit in one vector. The pointer identifies the preference in the registry by address, and
// the two functions do the work that needs the real type.
struct Row {
    const char* name;
    const char* key;  // nullptr: kept in no user-defaults key
    const PreferenceBase* preference;
    std::function<bool()> holdsDefault;
    std::function<void()> setOther;
};

// The preference argument serves both as the row's name and as the object itself. The lambdas
// capture nothing because the preferences are global, and they call Get when run, not when the
// table is built. An expected value with commas, such as a Rect in braces, needs its own
// parentheses, or the preprocessor would split it into several arguments.
#define ROW(preference, key, expected)                                     \
    Row{#preference, key, &preference,                                     \
        [] {                                                               \
            const auto& value = preference.Get();                          \
            return value == (expected);                                    \
        },                                                                 \
        [] { preference.Set(Other(preference.Get())); }}

// The table of preferences in construction order, with each key and default.
const std::vector<Row>& Table()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The order of the rows matters, because the registry test compares it with the
    // order of registration. A new row also changes the count of 152 below and, if it has a key,
    // the count of 133 stored keys.
    static const std::vector<Row> rows = {
        ROW(NewLineStyle, "NewLineStyle", short(2)),
        ROW(TickleDuringTransfers, "TickleDuringTransfers", false),
        ROW(DelayBetweenTransfers, "DelayBetweenTransfers", short(0)),
        ROW(CacheTimeout, "CacheTimeout", short(60)),
        ROW(TickleServer, "TickleServer", false),
        ROW(DownloadFolder, "DownloadFolder", Alias()),  // the Desktop when there is one
        ROW(DisplayMessages, "DisplayMessages", false),
        ROW(UseTypeImage, "UseTypeImage", true),
        ROW(OmitDotFiles, "OmitDotFiles", false),
        ROW(DefaultFont, "DefaultFont", std::string("Monaco")),
        ROW(DefaultFontSize, "DefaultFontSize", short(9)),
        ROW(DefaultTabWidth, "DefaultTabWidth", short(8)),
        ROW(TranscriptWindowPosition, "TranscriptWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(TransferWindowPosition, "TransferWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(TranscriptInDebugLog, "TranscriptInDebugLog", true),
        ROW(TextWindowPosition, "TextWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(InfoWindowPosition, "InfoWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(ConnectWindowPosition, "ConnectWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(PreferencesWindowPosition, "PreferencesWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(ShortcutListWindowPosition, "ShortcutListWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(ShortcutEditorWindowPosition, "ShortcutEditorWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(FindWindowPosition, "FindWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(EnterLongNameWindowPosition, "EnterLongNameWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(MirrorWindowPosition, "MirrorWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(MediaWindowPosition, "MediaWindowPosition", (Rect{0, 0, 0, 0})),
        ROW(TranscriptVisible, "TranscriptVisible", false),
        ROW(ShortcutListVisible, "ShortcutListVisible", true),
        ROW(TransferWindowExpanded, "TransferWindowExpanded", true),
        ROW(ShowConnectWindow, "ShowConnectWindow", true),
        ROW(DefaultBinaryUploadFormat, "DefaultBinaryUploadFormat", short(9)),
        ROW(DataPortMin, "DataPortMin", static_cast<unsigned short>(1024)),
        ROW(DataPortMax, "DataPortMax", static_cast<unsigned short>(65535)),
        ROW(DefaultDownloadMode, "DefaultDownloadMode", short(1)),
        ROW(PreferPassiveMode, "PreferPassiveMode", true),
        ROW(PreferEpsv, "PreferEpsv", false),
        ROW(AskAboutUnknownHosts, "AskAboutUnknownHosts", true),
        ROW(UseSocksGateway, "UseSocksGateway", false),
        ROW(SocksGateway, "SocksGateway", std::string()),
        ROW(SocksGatewayPort, "SocksGatewayPort", static_cast<unsigned short>(1080)),
        ROW(SocksVersion, "SocksVersion", static_cast<unsigned short>(1072)),
        ROW(UseProxyServer, "UseProxyServer", false),
        ROW(ProxyServer, "ProxyServer", std::string()),
        ROW(ProxyUsername, "ProxyUsername", std::string()),
        ROW(ProxyPassword, "ProxyPassword", std::string()),
        ROW(ProxyType, "ProxyType", short(5)),
        ROW(MaxCacheSize, "MaxCacheSize", int(50000000)),
        ROW(OverwriteFiles, "OverwriteFiles", false),
        ROW(DayMonthDates, "DayMonthDates", false),
        ROW(CaseSensitiveNames, "CaseSensitiveNames", false),
        ROW(FoldersFirstSorting, "FoldersFirstSorting", false),
        ROW(DefaultShortcutListFont, "DefaultShortcutListFont", std::string("Lucida Grande")),
        ROW(DefaultShortcutListFontSize, "DefaultShortcutListFontSize", short(10)),
        ROW(DefaultTransferWindowFont, "DefaultTransferWindowFont", std::string("Lucida Grande")),
        ROW(DefaultTransferWindowFontSize, "DefaultTransferWindowFontSize", short(10)),
        ROW(DefaultTransferWindowConentScale, "DefaultTransferWindowConentScale", short(0)),
        ROW(EncodedNames, "EncodedNames", false),
        ROW(PowerUserAsync, "PowerUserAsync", false),
        ROW(MysteryItemsAreFiles, "MysteryItemsAreFiles", false),
        ROW(UseDownloadFolder, "UseDownloadFolder", true),
        ROW(DontProxyList, "DontProxyList", std::string()),
        ROW(IgnoreCache, "IgnoreCache", true),
        ROW(AutoCheckForUpdates, "AutoCheckForUpdates", true),
        ROW(AutoUpdateCheckInterval, "AutoUpdateCheckInterval", 604800.0),
        ROW(UpdateLastCheck, "UpdateLastCheck", 0.0),
        ROW(UpdateSuccessfulCheck, "UpdateSuccessfulCheck", 0.0),
        ROW(UpdateNextCheck, "UpdateNextCheck", 0.0),
        ROW(TransferBufferSize, nullptr, int(131072)),
        ROW(UseStouByDefault, "UseStouByDefault", false),
        ROW(NotifyOptions, "NotifyOptions", int(0)),
        ROW(NotifySound, "NotifySound", std::string()),
        ROW(PreviousScreenBounds, "PreviousScreenBounds", (Rect{0, 0, 0, 0})),
        ROW(NotifyBlinkIcon, "NotifyBlinkIcon", false),
        ROW(TransferWindowShowNearestShortcut, "TransferWindowShowNearestShortcut", true),
        ROW(FancyTransfers, "FancyTransfers", false),
        ROW(SkeyMD5, "SkeyMD5", false),
        ROW(NoAdat, "NoAdat", false),
        ROW(NoMacb, "NoMacb", true),
        ROW(NoMdtm, "NoMdtm", false),
        ROW(UnixListDashAL, "UnixListDashAL", true),
        ROW(RetryDelay, "RetryDelay", int(5)),
        ROW(DontUploadDotFiles, "DontUploadDotFiles", false),
        ROW(NewConnectionExpanded, "NewConnectionExpanded", false),
        ROW(LastRun, "LastRun", static_cast<long long>(0)),
        ROW(TextModeEditTransfers, "TextModeEditTransfers", true),
        ROW(KeepAliveWithPWD, nullptr, true),
        ROW(DontPreserveDates, "DontPreserveDates", false),
        ROW(WarnInsecurePassword, "WarnInsecurePassword", false),
        ROW(WarnCleartextSecureServer, "WarnCleartextSecureServer", false),
        ROW(StrictCheckProtLevel, "StrictCheckProtLevel", true),
        ROW(ForwardableCredentials, "ForwardableCredentials", true),
        ROW(SendDummyPass, "SendDummyPass", true),
        ROW(UseGSSChannelBindings, "UseGSSChannelBindings", true),
        ROW(ValidateSSLCertificates, "ValidateSSLCertificates", true),
        ROW(SelectedPreferencesPane, nullptr, static_cast<unsigned int>(1)),
        ROW(RecordWindowMovement, "RecordWindowMovement", false),
        ROW(UploadShowHidden, "UploadShowHidden", false),
        ROW(UseDataConnectionMagic, "UseDataConnectionMagic", true),
        ROW(SFTPUploadTextEOLStyle, "SFTPUploadTextEOLStyle", short(0)),
        ROW(PreferredEncoding, "PreferredEncoding", 513u),
        ROW(PreferredNormalizationForm, "PreferredNormalizationForm", 2u),
        ROW(MaxRecentConnections, "MaxRecentConnections", static_cast<unsigned int>(10)),
        ROW(PasvTimeout, "PasvTimeout", static_cast<unsigned int>(20)),
        ROW(RunnerSpeed, "RunnerSpeed", static_cast<unsigned int>(20)),
        ROW(PortTimeout, "PortTimeout", static_cast<unsigned int>(90)),
        ROW(PortNeverWorkedTimeout, "PortNeverWorkedTimeout", static_cast<unsigned int>(20)),
        ROW(StallTimeout, "StallTimeout", static_cast<unsigned int>(60)),
        ROW(PasvUseServerIP, "PasvUseServerIP", true),
        ROW(UseFTPSTOUCommand, "UseFTPSTOUCommand", false),
        ROW(HaveAutomaticallyImportedShortcuts, "HaveAutomaticallyImportedShortcuts", false),
        ROW(LowerCaseVMSNames, "LowerCaseVMSNames", false),
        ROW(ShowVMSVersionNumbers, "ShowVMSVersionNumbers", false),
        ROW(CopyLudraAddresses, "CopyLudraAddresses", false),
        ROW(DecodingEnabled, "DecodingEnabled", true),
        ROW(QuarantineDownloads, "QuarantineDownloads", false),
        ROW(QuarantineExpandedArchives, "QuarantineExpandedArchives", false),
        ROW(DisableQuickLook, "DisableQuickLook", false),
        ROW(BracketsAroundURLs, "BracketsAroundURLs", false),
        ROW(ResourcePreservingUploadFormat, "ResourcePreservingUploadFormat", int(13)),
        ROW(DisableAutoRetry, "DisableAutoRetry", false),
        ROW(IgnoreDownloadPermissionErrors, "IgnoreDownloadPermissionErrors", false),
        ROW(DownloadLinksInFolders, "DownloadLinksInFolders", false),
        ROW(CheckForFolderBeingUploadedUsingAbsolutePath, "CheckForFolderBeingUploadedUsingAbsolutePath", false),
        ROW(DisplayOverallProgress, "DisplayOverallProgress", true),
        ROW(DefaultShortcutsFile, "DefaultShortcutsFile", Utilities::Alias()),
        ROW(KilobyteIs1024Bytes, "KilobyteIs1024Bytes", false),
        ROW(StripTrailingSpacesOnUpload, "StripTrailingSpacesOnUpload", true),
        ROW(AllowEmptySSHUsername, "AllowEmptySSHUsername", false),
        ROW(LimitSSLToTLS1point0, "LimitSSLToTLS1point0", false),
        ROW(RequireTLS1point2, "RequireTLS1point2", false),
        ROW(SupportSSLOnLion, "SupportSSLOnLion", false),
        ROW(IgnoreLeadingFilenameSpace, "IgnoreLeadingFilenameSpace", false),
        ROW(UseExternalEditorProtocol, "UseExternalEditorProtocol", true),
        ROW(UseRelativeDates, "UseRelativeDates", true),
        ROW(MultipleOutstandingSFTPReads, "MultipleOutstandingSFTPReads", true),
        ROW(TransientFlag, nullptr, false),
        ROW(LegacyTextApplicationCreator, nullptr, Code("ttxt")),
        ROW(LegacyTextEditorName, nullptr, std::string("BBEdit")),
        ROW(LegacyTextEditorCreator, nullptr, Code("R*ch")),
        ROW(LegacyImageEditorName, nullptr, std::string("GraphicConverter")),
        ROW(LegacyImageEditorCreator, nullptr, Code("GKON")),
        ROW(LegacyDataApplicationCreator, nullptr, Code("????")),
        ROW(LegacyTextAppendExtension, nullptr, false),
        ROW(LegacyBinHexAppendExtension, nullptr, true),
        ROW(LegacyMacBinaryAppendExtension, nullptr, true),
        ROW(LegacyDataAppendExtension, nullptr, false),
        ROW(LegacyStuffItAutoDecode, nullptr, true),
        ROW(LegacyMacHostAutoDecode, nullptr, true),
        ROW(LegacyMacBinaryAutoDecode, nullptr, true),
        ROW(LegacyAppleSingleAutoDecode, nullptr, true),
        ROW(LegacyBinHexAutoDecode, nullptr, true),
        ROW(DefaultShortcut, "DefaultShortcut", std::string()),
        ROW(DefaultConnectionType, "DefaultConnectionType", 0x43545821u),
    };
    return rows;
}

// Keeps the password in memory. Find gives an empty optional until something has been stored,
// which is different from a stored empty password. The member is public so that a test can look at
// it without going through Find.
class FakeKeychain : public ProxyPasswordKeychain {
public:
    std::optional<std::string> Find() override { return mPassword; }
    void Store(const std::string& password) override { mPassword = password; }
    std::optional<std::string> mPassword;
};

class PreferencesTable : public test_support::FreshPreferences {};

// Loading every preference must not touch the keychain; the first Get of the password is what
// causes the single lookup. The count is therefore checked on both sides of that Get.
TEST_F(PreferencesTable, TheKeychainIsAskedOnlyWhenThePasswordIsNeeded)
{
    // Counts the lookups and leaves the answer to the base class, which has no password here, so
    // the preference falls back to its empty default.
    struct CountingKeychain : FakeKeychain {
        std::optional<std::string> Find() override
        {
            ++finds;
            return FakeKeychain::Find();
        }
        int finds = 0;
    };
    ::unsetenv("DownloadFolder");
    auto keychain = std::make_shared<CountingKeychain>();
    InstallProxyPasswordKeychain(keychain);
    LoadAllPreferences();
    EXPECT_EQ(keychain->finds, 0);
    EXPECT_EQ(ProxyPassword.Get(), "");
    EXPECT_EQ(keychain->finds, 1);
    // Takes the counting keychain out again so that later tests do not reach it. The checks above
    // are all EXPECT, which carries on after a failure, so this line is still reached when one of
    // them fails.
    InstallProxyPasswordKeychain(nullptr);
}

// The variable is removed first because a DownloadFolder in the environment would win over the
// default and fail that row.
TEST_F(PreferencesTable, AnEmptyDomainGivesEveryPreferenceItsDefault)
{
    ::unsetenv("DownloadFolder");
    // Defaults can only be judged when nothing is stored, so the test stops here if a defaults
    // file already exists.
    ASSERT_FALSE(fs::exists(platform::UserDefaults::Domain(platform::kApplicationDomain).filePath()));
    // The loop below passes on any rows it is given, so the fixed count is what reveals a row
    // dropped or added by mistake.
    ASSERT_EQ(Table().size(), 152u);
    for (const Row& row : Table()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.holdsDefault());
    }
    // Checked after the rows because reading DownloadFolder is what might create the folder. HOME
    // has to be set, since its value goes straight into a path.
    EXPECT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / "Desktop")) << "no folder the user did not ask for";
}

// Looks up each row by address and requires its position to be greater than that of the row
// before. Only the relative order counts, so other entries may stand between two rows in the
// registry.
TEST_F(PreferencesTable, TheRegistryListsTheTableInConstructionOrder)
{
    const auto& registry = GetPreferenceRegistry();
    // Starting below zero lets the first row sit at index 0, as the comparison is strict.
    long previous = -1;
    for (const Row& row : Table()) {
        SCOPED_TRACE(row.name);
        const auto found = std::find(registry.begin(), registry.end(), row.preference);
        // A missing preference ends the test here, because the end iterator has no position worth
        // comparing with the next row.
        ASSERT_NE(found, registry.end());
        EXPECT_GT(found - registry.begin(), previous);
        previous = found - registry.begin();
    }
}

// The list is read from the user defaults after LoadAllPreferences, with nothing set or saved by
// the test, so loading alone has to leave it there.
TEST_F(PreferencesTable, OnlyTheFiveUnsyncedKeysAreExcludedFromSyncing)
{
    LoadAllPreferences();
    auto list = platform::As<platform::Array>(
        platform::UserDefaults::Domain(platform::kApplicationDomain).copyValue(kExcludeSyncKeysKey));
    ASSERT_TRUE(list);
    // A set makes the comparison independent of the order in which the list was written.
    std::set<std::string> keys;
    for (const auto& entry : *list) keys.insert(platform::As<platform::String>(entry)->utf8());
    EXPECT_EQ(keys, (std::set<std::string>{"UpdateLastCheck", "UpdateSuccessfulCheck", "UpdateNextCheck", "LastRun",
                                           "HaveAutomaticallyImportedShortcuts"}));
}

// Gives every preference a value other than its current one, saves, and compares the stored keys
// with those in the table. Values are not compared, apart from the password in the keychain.
TEST_F(PreferencesTable, EveryKeyIsWrittenAsSpelledAndKeylessSettingsNowhere)
{
    // Installed before any row is set, so that the new password has a keychain to go to.
    auto keychain = std::make_shared<FakeKeychain>();
    InstallProxyPasswordKeychain(keychain);
    for (const Row& row : Table()) row.setOther();
    SaveAllPreferences();
    auto& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
    ASSERT_FALSE(defaults.synchronize());

    // The list of keys excluded from syncing is stored in the same domain, though no row stands
    // for it, so it is expected from the start.
    std::set<std::string> expected{kExcludeSyncKeysKey};
    for (const Row& row : Table()) {
        // The null check has to come first, since a std::string cannot be made from a null
        // pointer. ProxyPassword has a key in the table, but a save must not put it in the user
        // defaults.
        if (row.key != nullptr && std::string(row.key) != "ProxyPassword") expected.insert(row.key);
    }
    std::set<std::string> stored;
    const platform::DictionaryRef all = defaults.copyAll();
    for (const auto& [key, value] : *all) stored.insert(key);
    // Comparing whole sets fails both for a key that is missing or misspelled and for an extra
    // one, which is how a keyless setting that was stored after all would show up.
    EXPECT_EQ(stored, expected);
    // Of 152 rows, 19 have no key and one is ProxyPassword, which leaves 132; the exclusion list
    // makes 133.
    EXPECT_EQ(expected.size(), 133u);
    // The secret went to the keychain, never into the user defaults.
    EXPECT_EQ(keychain->mPassword, std::string("x"));
}

}  // namespace
