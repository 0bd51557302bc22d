// Saved shortcut lists: which format each constructor takes, which formats
// can be written back and how, and that a refused save writes nothing.
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/error.h"
#include "platform/user_defaults.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;

namespace {

ShortcutCollectionPtr OneShortcutList()
{
    auto list = boost::make_shared<ShortcutCollection>("Mine");
    list->Append(Make("Docs", "ftp://ann@ftp.example.com/docs/"));
    return list;
}

ShortcutCollectionPreferencesPtr Preferences()
{
    return boost::make_shared<ShortcutCollectionPreferences>();
}

Utilities::FileRef NewFile(const std::string& name, const std::string& contents = "")
{
    static const std::filesystem::path folder = test_support::MakeScratchFolder("saved");
    const auto path = folder / name;
    test_support::WriteFile(path, contents);
    return Utilities::FileRef(path.string(), false);
}

std::string ErrorText(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const std::logic_error& error) {
        return error.what();
    }
    return "no failure";
}

TEST(ShortcutCollectionSavedData, EachConstructorTakesItsFormats)
{
    const Utilities::FileRef file = NewFile("list");
    for (uint32_t value = 0; value <= 10; ++value) {
        SCOPED_TRACE(value);
        const auto format = SavedData::EFormat(value);
        const bool fileFormat = value <= 4 || value == 6 || value == 9;
        const bool keyFormat = value == 7 || value == 10;
        const bool noLocation = value == 5 || value == 8;
        const auto withFile = [&] { SavedData(format, file, OneShortcutList(), Preferences()); };
        const auto withKey = [&] { SavedData(format, "key", "domain", OneShortcutList(), Preferences()); };
        const auto withNothing = [&] { SavedData(format, OneShortcutList(), Preferences()); };
        EXPECT_EQ(ErrorText(withFile) == "no failure", fileFormat);
        EXPECT_EQ(ErrorText(withKey) == "no failure", keyFormat);
        EXPECT_EQ(ErrorText(withNothing) == "no failure", noLocation);
    }
    EXPECT_NE(ErrorText([&] { SavedData(SavedData::format_LudraBuiltins, "k", "d", OneShortcutList(), Preferences()); })
                  .find("inFormat == format_CFPreferences or inFormat == format_RecentConnectionsCFPreferences"),
              std::string::npos);
    EXPECT_NE(ErrorText([&] { SavedData(SavedData::format_CFPreferences, OneShortcutList(), Preferences()); })
                  .find("inFormat == format_ImportedTransmitFavorites or inFormat == format_LudraBuiltins"),
              std::string::npos);
    EXPECT_THROW(SavedData(SavedData::format_LudraBuiltins, ShortcutCollectionPtr(), Preferences()), std::logic_error);
}

TEST(ShortcutCollectionSavedData, WritableFormatsAndWhatTheyWriteAs)
{
    const Utilities::FileRef file = NewFile("list");
    struct Case {
        SavedData::EFormat format;
        bool readOnly;
        std::optional<SavedData::EFormat> output;
        bool hasFile;
    } const cases[] = {
        {SavedData::format_LudraShortcutListXMLFile, false, SavedData::format_LudraShortcutListXMLFile, true},
        {SavedData::format_LudraShortcutListFile, false, SavedData::format_LudraShortcutListXMLFile, true},
        {SavedData::format_AnarchieBookmarkListFile, true, std::nullopt, true},
        {SavedData::format_AnarchieBookmarkFile, true, std::nullopt, true},
        {SavedData::format_ImportedInterarchyBookmarks, true, std::nullopt, false},
        {SavedData::format_PreferencesFile, true, std::nullopt, false},
        {SavedData::format_RecentConnectionsPreferencesFile, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        const SavedData data(c.format, file, OneShortcutList(), Preferences());
        EXPECT_EQ(data.IsReadOnlyFormat(), c.readOnly);
        EXPECT_EQ(data.GetFileRef().has_value(), c.hasFile);
        if (c.output) {
            EXPECT_EQ(data.OutputFormat(), *c.output);
        } else {
            EXPECT_NE(ErrorText([&] { data.OutputFormat(); }).find("not IsReadOnlyFormat()"), std::string::npos);
        }
    }
    const SavedData user(SavedData::format_CFPreferences, "k", "d", OneShortcutList(), Preferences());
    EXPECT_EQ(user.OutputFormat(), SavedData::format_CFPreferences);
    EXPECT_FALSE(user.GetFileRef());
    const SavedData recents(SavedData::format_RecentConnectionsCFPreferences, "k", "d", OneShortcutList(), Preferences());
    EXPECT_EQ(recents.OutputFormat(), SavedData::format_RecentConnectionsCFPreferences);
    EXPECT_TRUE(SavedData(SavedData::format_LudraBuiltins, OneShortcutList(), Preferences()).IsReadOnlyFormat());
}

TEST(ShortcutCollectionSavedData, SavingAReadOnlyListWritesNothing)
{
    const Utilities::FileRef file = NewFile("bookmarks", "original bytes");
    const auto copy = NewFile("copy", "copy bytes");
    for (const auto format : {SavedData::format_AnarchieBookmarkFile, SavedData::format_PreferencesFile}) {
        SCOPED_TRACE(uint32_t(format));
        SavedData data(format, file, OneShortcutList(), Preferences());
        EXPECT_NE(ErrorText([&] { data.Save(); }).find("not IsReadOnlyFormat()"), std::string::npos);
        EXPECT_NE(ErrorText([&] { data.Save(SavedData::format_LudraShortcutListXMLFile, copy); }).find("not IsReadOnlyFormat()"),
                  std::string::npos);
        EXPECT_EQ(data.GetFormat(), format);
    }
    SavedData builtIns(SavedData::format_LudraBuiltins, OneShortcutList(), Preferences());
    EXPECT_NE(ErrorText([&] { builtIns.Save(); }).find("not IsReadOnlyFormat()"), std::string::npos);
    EXPECT_EQ(test_support::ReadFile(file.GetPath()), "original bytes");
    EXPECT_EQ(test_support::ReadFile(copy.GetPath()), "copy bytes");
}

TEST(ShortcutCollectionSavedData, ALegacyListIsRewrittenAsAPropertyListFile)
{
    const std::string path = NewFile("Old Shortcuts", "legacy text").GetPath();
    SavedData data(SavedData::format_LudraShortcutListFile, Utilities::FileRef(path, false), OneShortcutList(),
                   Preferences());
    data.Save();
    EXPECT_EQ(data.GetFormat(), SavedData::format_LudraShortcutListXMLFile);
    ASSERT_TRUE(data.GetFileRef());
    EXPECT_EQ(data.GetFileRef()->GetPath(), path);
    const Utilities::FileRef written(path, false);
    EXPECT_EQ(written.GetType(), 0x4C4C5358u);  // 'LLSX'
    EXPECT_EQ(written.GetCreator(), 0x4C645261u);  // 'LdRa'
    const auto back = SavedData::FromPropertyListFile(written);
    EXPECT_EQ(Names(*back->GetCollection(), {ShortcutCollectionPreferences::sortKey_None, false}),
              std::vector<std::string>{"Docs"});
}

TEST(ShortcutCollectionSavedData, ACopyOfTheUsersListGoesToAFileAndTheListStaysInPlace)
{
    const std::string domain = "com.ludralabs.Ludra.SavedDataTest";
    SavedData user(SavedData::format_CFPreferences, "Shortcuts v2", domain, OneShortcutList(), Preferences());
    const std::string path = NewFile("Copy.plist").GetPath();
    const ShortcutCollectionSavedDataPtr copy =
        user.Save(SavedData::format_LudraShortcutListXMLFile, Utilities::FileRef(path, false));
    EXPECT_EQ(copy->GetFormat(), SavedData::format_LudraShortcutListXMLFile);
    EXPECT_EQ(copy->GetFileRef()->GetPath(), path);
    const Utilities::FileRef target(path, false);
    EXPECT_EQ(user.GetFormat(), SavedData::format_CFPreferences);
    EXPECT_EQ(std::get<SavedData::PreferencesKey>(user.GetLocation()),
              (SavedData::PreferencesKey{"Shortcuts v2", domain}));
    EXPECT_EQ(copy->GetCollection().get(), user.GetCollection().get());
    // Neither the copy nor the legacy text form touches the user defaults.
    EXPECT_FALSE(platform::UserDefaults::Domain(domain).copyValue("Shortcuts v2"));
    EXPECT_NE(ErrorText([&] { user.Save(SavedData::format_LudraShortcutListFile, target); }).find("Assertion (false)"),
              std::string::npos);
    EXPECT_NE(ErrorText([&] { user.Save(SavedData::format_PreferencesFile, target); }).find("Assertion (false)"),
              std::string::npos);
}

}  // namespace
