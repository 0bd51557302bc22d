// The stored type settings ("Types v2", with "Types" before it) and the
// merging of the settings sources by level, against the real user defaults
// of the test home and the bundle's built-in declarations.
#include "types/type_registry.h"

#include "core/error.h"
#include "platform/desktop_fixture.h"
#include "platform/user_defaults.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "system/file_ref.h"
#include "types/legacy_mappings.h"
#include "types/standard_types.h"
#include "types/type_windows.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Registry = AbstractType::Registry;
using test_support::DesktopFixture;

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {
        {"org.example.Chosen.desktop", "[Desktop Entry]\nType=Application\nName=Chosen Viewer\n"
                                       "Exec=@RECORD@ chosen %F\nMimeType=text/plain;\nX-Ludra-Creator=ChVw\n"},
    },
    ""));

constexpr FileType kUnknownCode = 0x3F3F3F3F;  // '????'

platform::UserDefaults& Defaults()
{
    return platform::UserDefaults::Domain(platform::kApplicationDomain);
}

fs::path PreferencesFile()
{
    return Defaults().filePath();
}

// Runs python3 with the script; the test fails when it does not exit 0.
std::string Python(const std::string& script)
{
    const fs::path file = test_support::MakeScratchFolder("python") / "script.py";
    test_support::WriteFile(file, script);
    const test_support::CommandResult result = test_support::RunCommand("python3 '" + file.string() + "' 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

class CountingWindows final : public TypeSettingsWindows {
public:
    void RecomputeKindsInAllWindows() override { ++saves; }
    void RefreshInfoWindows() override {}
    int saves = 0;
};

class LegacyEntries final : public LegacyMappingSource {
public:
    explicit LegacyEntries(std::vector<LegacyMapEntry> entries) : mEntries(std::move(entries)) {}
    int64_t Size() override
    {
        int64_t size = 0;
        for (const LegacyMapEntry& entry : mEntries) size += std::max<int64_t>(entry.totalLength, 1);
        return size;
    }
    LegacyMapEntry EntryAt(int64_t position) override
    {
        int64_t start = 0;
        for (const LegacyMapEntry& entry : mEntries) {
            if (start == position) return entry;
            start += std::max<int64_t>(entry.totalLength, 1);
        }
        throw OSError(-50);
    }

private:
    std::vector<LegacyMapEntry> mEntries;
};

LegacyMapEntry Entry(const std::string& name, const std::string& extension, uint32_t flags, int16_t length = 40)
{
    LegacyMapEntry entry;
    entry.totalLength = length;
    entry.entryName = name;
    entry.extension = extension;
    entry.flags = flags;
    return entry;
}

platform::DictionaryRef Dictionary(std::initializer_list<std::pair<const std::string, platform::ValueRef>> entries)
{
    return platform::Dictionary::Create(platform::Dictionary::Map(entries));
}

platform::ArrayRef Strings(std::initializer_list<const char*> texts)
{
    platform::ArrayBuilder array;
    for (const char* text : texts) array.append(platform::MakeString(text));
    return array.build();
}

// Every test starts as a new run would: nothing stored, no old mappings,
// no aliases, the registry empty.
class TypeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        Forget();
    }
    void TearDown() override
    {
        InstallTypeSettingsWindows(nullptr);
        Forget();
    }

    static void Forget()
    {
        std::error_code ignored;
        fs::remove_all(PreferencesFile().parent_path(), ignored);
        platform::UserDefaults::ResetAllForTesting();
        InstallLegacyMappingSource(nullptr);
        ResetLegacyMappingsForTesting();
        Registry::SetTypeAliasTableForTesting(nullptr);
        Registry::GetUserTypeSettings().clear();
        Registry::FlushCaches();
        test_support::ClearRecordedCalls();
    }

    // What a second process would read.
    static void NewRun()
    {
        platform::UserDefaults::ResetAllForTesting();
        Registry::FlushCaches();
    }

    static platform::DictionaryRef StoredTypes()
    {
        return platform::As<platform::Dictionary>(Defaults().copyValue("Types v2"));
    }
};

TEST_F(TypeSettingsTest, OlderTypesAreCopiedIntoTheNewValueOnTheFirstSave)
{
    Python("import plistlib, os\n"
           "path = '" + PreferencesFile().string() + "'\n"
           "os.makedirs(os.path.dirname(path), exist_ok=True)\n"
           "types = {'com.example.old': {'Extensions': ['old'], 'FileTypes': [''], 'SuperTypes': ['public.data'],\n"
           "                             'TransferMode': 'Text'},\n"
           "         'public.html': {'Extrinsic': True, 'AutoDecode': True}}\n"
           "with open(path, 'wb') as f: plistlib.dump({'Types v2': 'not a dictionary', 'Types': types}, f)\n");
    NewRun();
    const AbstractType old("com.example.old");
    EXPECT_EQ(old.GetTransferMode(), TransferModeText);
    EXPECT_EQ(old.GetFileType(), 0u);  // "" reads back as no file type

    const AbstractType unknown = AbstractType::TypeForFileType(kUnknownCode, StandardTypes::Data());
    ASSERT_TRUE(unknown.IsDynamicType());
    unknown.SetTransferMode(TransferModeText);
    const AbstractType text("public.plain-text");
    const Utilities::ApplicationRef chosen(Utilities::FileRef((DesktopFixture::ApplicationsFolder() /
                                                               "org.example.Chosen.desktop").string(), false));
    text.SetApplication(chosen);

    const std::string read = Python(
        "import plistlib\n"
        "d = plistlib.load(open('" + PreferencesFile().string() + "', 'rb'))\n"
        "t = d['Types v2']\n"
        "print(sorted(t))\n"
        "print(t['com.example.old']['TransferMode'], t['com.example.old']['FileTypes'])\n"
        "print(t['public.html'])\n"
        "print(t['" + unknown.GetIdentifier() + "'])\n"
        "print(t['public.plain-text'])\n");
    EXPECT_NE(read.find("['com.example.old', '" + unknown.GetIdentifier() + "', 'public.html', 'public.plain-text']"),
              std::string::npos)
        << read;
    EXPECT_NE(read.find("Text ['']"), std::string::npos) << read;
    EXPECT_NE(read.find("{'AutoDecode': True, 'Extrinsic': True}"), std::string::npos) << read;
    EXPECT_NE(read.find("{'FileTypes': [''], 'SuperTypes': ['public.data', 'com.ludralabs.unknown-file'], "
                        "'TransferMode': 'Text'}"),
              std::string::npos)
        << read;
    EXPECT_NE(read.find("{'Application': {'BundleID': 'org.example.Chosen.desktop', 'Name': 'Chosen Viewer', "
                        "'Signature': 'ChVw'}, 'Extrinsic': True}"),
              std::string::npos)
        << read;
    // "Types" itself stays as it was.
    EXPECT_TRUE(platform::As<platform::Dictionary>(Defaults().copyValue("Types")));
}

TEST_F(TypeSettingsTest, EntriesAreReadValueByValue)
{
    Registry::SetTypeAliasTableForTesting(Dictionary({{"com.example.alias", platform::MakeString("com.example.target")}}));
    const platform::DictionaryRef stored = Dictionary({
        {"com.example.a", Dictionary({{"AutoDecode", platform::MakeInt(0)}})},
        {"com.example.b", Dictionary({{"AutoDecode", platform::MakeString("yes")}})},
        {"com.example.c", Dictionary({{"TransferAction", platform::MakeInt(4)}})},
        // Malformed values: each is skipped, the rest of its entry and the
        // entries after it still apply.
        {"com.example.d", Dictionary({{"TransferAction", platform::MakeString("2")},
                                      {"TransferMode", platform::MakeString("Sideways")},
                                      {"AppendOutgoingExtension", platform::MakeBool(true)}})},
        {"com.example.e", platform::MakeString("not an entry")},
        {"com.example.f", Dictionary({{"Extrinsic", platform::MakeBool(true)}, {"Extensions", Strings({"txt"})},
                                      {"TransferAction", platform::MakeInt(3)}})},
        {"com.example.g", Dictionary({{"Extensions", platform::Array::Create({platform::MakeInt(1)})},
                                      {"SuperTypes", Strings({"public.text"})}})},
        {"com.example.alias", Dictionary({{"TransferMode", platform::MakeString("Text")}})},
    });
    Registry::TypeMap map;
    Registry::ReadTypeSettings(map, kLevelUser, *stored);

    auto settings = [&](const char* identifier) -> TypeSettings& { return map.at(identifier).GetImpl().Settings(); };
    EXPECT_EQ(settings("com.example.a").autoDecode.value, std::optional<bool>(false));
    EXPECT_EQ(settings("com.example.a").autoDecode.level, kLevelUser);
    EXPECT_EQ(settings("com.example.b").autoDecode.level, kLevelNone);
    EXPECT_FALSE(settings("com.example.c").transferAction.value);
    EXPECT_FALSE(settings("com.example.d").transferAction.value);
    EXPECT_FALSE(settings("com.example.d").transferMode.value);
    EXPECT_EQ(settings("com.example.d").appendOutgoingExtension.value, std::optional<bool>(true));
    EXPECT_EQ(map.count("com.example.e"), 0u);
    AbstractType::Impl& settingsOnly = map.at("com.example.f").GetImpl();
    EXPECT_TRUE(settingsOnly.IsExtrinsic());
    EXPECT_FALSE(settingsOnly.GetExtensions());
    EXPECT_EQ(settingsOnly.Settings().transferAction.value, std::optional(AbstractType::transferAction_Edit));
    EXPECT_FALSE(map.at("com.example.g").GetImpl().GetExtensions());
    EXPECT_EQ(map.count("com.example.alias"), 0u);
    EXPECT_EQ(settings("com.example.target").transferMode.value, std::optional<TransferMode>(TransferModeText));

    // Stored, the bad values neither stop the lookups nor get rewritten.
    Defaults().setValue("Types v2", stored);
    Registry::FlushCaches();
    EXPECT_EQ(AbstractType("com.example.d").GetTransferMode(), TransferModeBinary);
    EXPECT_TRUE(AbstractType("com.example.d").GetAppendOutgoingExtension());
    EXPECT_EQ(AbstractType::TypeForFileName("a.txt", StandardTypes::Data()).GetTransferMode(), TransferModeText);
    EXPECT_TRUE(platform::Equal(StoredTypes(), stored));
}

TEST_F(TypeSettingsTest, HigherLevelsWinWhicheverSourceMadeTheRecord)
{
    // The built-in declarations give public.text its text mode (level 2).
    EXPECT_EQ(AbstractType::TypeForFileName("notes.txt", StandardTypes::Data()).GetTransferMode(), TransferModeText);
    EXPECT_EQ(AbstractType("public.text").GetImpl().Settings().transferMode.level, kLevelBuiltin);

    // A user value beats it, and beats the built-in record's own values.
    Defaults().setValue("Types v2", Dictionary({
                                        {"public.text", Dictionary({{"Extrinsic", platform::MakeBool(true)},
                                                                    {"TransferMode", platform::MakeString("Binary")}})},
                                        {"com.ludralabs.machost", Dictionary({{"AutoDecode", platform::MakeBool(false)}})},
                                    }));
    Registry::FlushCaches();
    EXPECT_EQ(AbstractType("public.text").GetTransferMode(), TransferModeBinary);
    EXPECT_EQ(AbstractType("public.text").GetImpl().Settings().transferMode.level, kLevelUser);
    EXPECT_FALSE(AbstractType("com.ludralabs.machost").GetAutoDecode());

    // In the other order: a record the user's settings declare keeps its
    // value against a built-in one, and a record the built-in declarations
    // make takes the user's.
    Registry::TypeMap& builtin = Registry::GetBuiltinTypeSettings();
    TypeSettings builtinText;
    builtinText.transferMode = TypeSetting<TransferMode>(kLevelBuiltin, TransferModeText);
    builtin.insert_or_assign("com.example.mine", AbstractType(std::make_shared<AbstractType::Impl>(
                                                     kLevelBuiltin, "com.example.mine", builtinText)));
    builtin.insert_or_assign("com.example.theirs",
                             AbstractType(std::make_shared<AbstractType::Impl>(
                                 kLevelBuiltin, true, "com.example.theirs", std::vector<LazyType>{},
                                 std::vector<std::string>{"theirs"}, std::nullopt, builtinText)));
    Defaults().setValue("Types v2",
                        Dictionary({{"com.example.mine", Dictionary({{"SuperTypes", Strings({"public.data"})},
                                                                     {"TransferMode", platform::MakeString("Automatic")}})},
                                    {"com.example.theirs", Dictionary({{"Extrinsic", platform::MakeBool(true)},
                                                                       {"TransferMode", platform::MakeString("Binary")}})}}));
    Registry::FlushCaches();
    const AbstractType mine("com.example.mine");
    const AbstractType theirs("com.example.theirs");
    EXPECT_EQ(mine.GetImpl().GetLevel(), kLevelUser);
    EXPECT_EQ(mine.GetTransferMode(), TransferModeAutomatic);
    EXPECT_EQ(theirs.GetImpl().GetLevel(), kLevelBuiltin);
    EXPECT_EQ(theirs.GetTransferMode(), TransferModeBinary);
    builtin.erase("com.example.mine");
    builtin.erase("com.example.theirs");
}

TEST_F(TypeSettingsTest, DefaultsComeFromTheLegacyPreferences)
{
    const Registry::TypeMap& map = Registry::GetUserTypeSettings();
    EXPECT_EQ(map.size(), 10u);
    EXPECT_TRUE(AbstractType("com.apple.binhex-archive").GetAutoDecode());
    EXPECT_TRUE(AbstractType("com.apple.binhex-archive").GetAppendOutgoingExtension());
    EXPECT_FALSE(AbstractType("public.plain-text").GetAppendOutgoingExtension());
    const TypeSettings& text = map.at("public.text").GetImpl().Settings();
    ASSERT_TRUE(text.editor.value);
    EXPECT_EQ(Utilities::LazyApplicationRef(*text.editor.value).GetName(), std::optional<std::string>("BBEdit"));
    EXPECT_EQ(text.application.level, kLevelUser);
}

TEST_F(TypeSettingsTest, OldMappingsGiveAnOutgoingTypeOnlyWhenTheyAgree)
{
    InstallLegacyMappingSource(std::make_shared<LegacyEntries>(std::vector<LegacyMapEntry>{
        Entry("Text", ".TXT", 0),
        Entry("Plain", "text", 0),
        Entry("Fork", "txt", 3),           // binary with a resource fork
        Entry("Again", "xyzzy", 1),
        Entry("Again", "qqq", 1),          // the later entry of a name wins
        Entry("Broken", "zzz", 0, 0),      // no length: the map ends here
        Entry("After", "aft", 0),
    }));
    const Registry::TypeMap& legacy = Registry::GetLegacyMappingTypes();
    EXPECT_EQ(legacy.size(), 4u);
    AbstractType::Impl& text = legacy.at("com.ludralabs.internetconfig.Text").GetImpl();
    EXPECT_EQ(text.GetExtensions(), std::optional(std::vector<std::string>{"txt"}));
    EXPECT_EQ(text.GetFileTypes(), std::optional(std::vector<FileType>{}));
    EXPECT_EQ(legacy.at("com.ludralabs.internetconfig.Again").GetImpl().GetExtensions(),
              std::optional(std::vector<std::string>{"qqq"}));

    // "txt" maps to public.text twice and to the resource-preserving type
    // once: no agreement. "text" agrees on public.text, at level 1, which a
    // built-in or user value of a higher level would replace.
    AbstractType::Impl& plainText = AbstractType("public.plain-text").GetImpl();
    plainText.LoadSettings(kSettingOutgoingType, plainText);
    EXPECT_EQ(plainText.Settings().outgoingType.level, kLevelNone);

    TypeSettings none;
    auto record = std::make_shared<AbstractType::Impl>(kLevelUser, true, "com.example.texts", std::vector<LazyType>{},
                                                       std::vector<std::string>{"text"}, std::nullopt, none);
    record->LoadSettings(kSettingOutgoingType, *record);
    EXPECT_EQ(record->Settings().outgoingType.level, kLevelLegacyMapping);
    EXPECT_EQ(AbstractType(record).GetOutgoingType().GetIdentifier(), "public.text");
}

TEST_F(TypeSettingsTest, SettersSaveOnceUnlessTheValueChanges)
{
    auto windows = std::make_shared<CountingWindows>();
    InstallTypeSettingsWindows(windows);
    const AbstractType html("public.html");
    html.SetAutoDecode(html.GetAutoDecode());  // unchanged, but the first time in this run
    EXPECT_EQ(windows->saves, 1);
    ASSERT_TRUE(StoredTypes());
    EXPECT_TRUE(StoredTypes()->contains("public.html"));
    html.SetAutoDecode(html.GetAutoDecode());
    EXPECT_EQ(windows->saves, 1);
    html.SetAutoDecode(!html.GetAutoDecode());
    EXPECT_EQ(windows->saves, 2);
}

TEST_F(TypeSettingsTest, DynamicTypesKeepTheirIdentifiers)
{
    const AbstractType made = AbstractType::TypeForExtension("ludratestext", StandardTypes::Data());
    ASSERT_TRUE(made.IsDynamicType());
    const std::string identifier = made.GetIdentifier();
    Registry::FlushCaches();
    EXPECT_EQ(AbstractType::TypeForExtension("ludratestext", StandardTypes::Data()).GetIdentifier(), identifier);
    NewRun();
    Registry::GetUserTypeSettings(true);
    EXPECT_EQ(AbstractType::TypeForExtension("ludratestext", StandardTypes::Data()).GetIdentifier(), identifier);
}

TEST_F(TypeSettingsTest, AFailedSaveIsReportedOnceAndTheValueHolds)
{
    const AbstractType html("public.html");
    // A save that works first: the failures below are then the first since
    // one, whatever an earlier case left.
    html.SetAutoDecode(false);
    ASSERT_TRUE(test_support::RecordedAlerts().empty());
    // A plain file where the configuration folder belongs stops root too.
    const fs::path folder = PreferencesFile().parent_path();
    fs::remove_all(folder);
    test_support::WriteFile(folder, "in the way");
    html.SetTransferAction(AbstractType::transferAction_SaveAndOpen);
    html.SetAutoDecode(true);
    EXPECT_EQ(test_support::RecordedAlerts().size(), 1u);
    EXPECT_EQ(html.GetTransferAction(), AbstractType::transferAction_SaveAndOpen);
    EXPECT_TRUE(AbstractType("public.html").GetAutoDecode());
    fs::remove(folder);
}

}  // namespace
