// The user's own shortcut list in the user defaults: where it is found,
// what becomes of a stored value that does not read, and how it is saved.
#include "shortcuts/user_shortcut_list.h"

#include "core/error.h"
#include "platform/user_defaults.h"
#include "prefs/preference_sync_list.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/headless_services.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;
namespace fs = std::filesystem;

namespace {

// Passed wherever a test compares names or picks an entry by index, so that both follow one order:
// in the broken-entry test, index 1 is "Last", the second of the expected names.
constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

// Gives the text of a Python dictionary, with the ID made from the name: Entry("Last", ...)
// carries 'ID-Last'. Both arguments are pasted in unescaped, so a single quote or backslash in
// either would break the literal.
std::string Entry(const std::string& name, const std::string& url)
{
    return "{'Name': '" + name + "', 'ID': 'ID-" + name + "', 'Remote Item': {'Options': {'Retries': 0}, "
           "'Location': {'URL': '" + url + "'}, 'Info': {}}}";
}

// The entries go between the brackets as they are, so a caller with several joins them with commas
// itself, and an empty string gives an empty list.
std::string List(const std::string& name, const std::string& entries)
{
    return "{'Preferences': {'Default': False}, 'Shortcuts': {'Name': '" + name + "', 'Shortcuts': [" + entries + "]}}";
}

class UserShortcutListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        // What the process holds of the defaults has to go along with the file, or a test could
        // start with the list another one left.
        platform::UserDefaults::ResetAllForTesting();
        // remove_all accepts a missing path and also takes away a directory, which one test puts
        // where this file belongs.
        fs::remove_all(DomainFile());
    }
    void TearDown() override
    {
        platform::UserDefaults::ResetAllForTesting();
        fs::remove_all(DomainFile());
    }

    // Gives the tests a way to look at the disk itself, past the UserDefaults class.
    static fs::path DomainFile() { return platform::UserDefaultsFolder() / (std::string(kShortcutsDomain) + ".plist"); }

    // The domain as another program finds it on disk.
    static void StoreDomain(const std::string& pythonDictionary)
    {
        PlistlibWrite(DomainFile(), pythonDictionary, false);
        // The reset follows the write, so that the next read comes from this file and not from
        // what the process already held.
        platform::UserDefaults::ResetAllForTesting();
    }
    // Shows whether a save wrote: the tests count on a save putting a new file in place of the old
    // one, which changes the inode number. 0 means that there is no file.
    static ino_t DomainInode()
    {
        struct stat status {};
        return ::stat(DomainFile().c_str(), &status) == 0 ? status.st_ino : 0;
    }
};

TEST_F(UserShortcutListTest, AFreshUserGetsTheBuiltInsWrittenAtTheFirstSave)
{
    const ShortcutCollectionSavedDataPtr list = SavedData::FromUserPreferences();
    // Nothing was stored, yet the list already carries the format and key it will be saved under,
    // so Save needs no further choice.
    EXPECT_EQ(list->GetFormat(), SavedData::format_CFPreferences);
    EXPECT_EQ(std::get<SavedData::PreferencesKey>(list->GetLocation()),
              (SavedData::PreferencesKey{"Shortcuts v2", "com.ludralabs.Ludra.Shortcuts"}));
    EXPECT_EQ(list->GetCollection()->Count(), 0u);  // the shipped built-ins: none
    // Loading alone must not create the file; only Save does.
    EXPECT_FALSE(fs::exists(DomainFile()));

    list->Save();
    // A find result of 0 means that the stored text starts with this fragment; the check below
    // accepts its fragment at any place.
    EXPECT_EQ(PlistlibReading(DomainFile(), "Shortcuts v2").substr(0, 300).find(R"({"Preferences": {"Default": false)"), 0u);
    EXPECT_NE(PlistlibReading(DomainFile(), "Shortcuts v2").find(R"("Shortcuts": {"Name": "", "Shortcuts": []})"),
              std::string::npos);
    // The same save also enters the list's key among those excluded from syncing.
    EXPECT_EQ(PlistlibReading(DomainFile(), kExcludeSyncKeysKey), "[\"Shortcuts v2\"]\n");

    // Saving what is stored writes nothing; a change is written, and the
    // key stays excluded once.
    const ino_t written = DomainInode();
    list->Save();
    EXPECT_EQ(DomainInode(), written);
    // The ID is given here so that the whole stored text can be compared word for word below.
    list->GetCollection()->Append(Make("Mirror", "ftp://mirror.example.com/pub/", "MIRROR-ID"));
    list->Save();
    EXPECT_NE(DomainInode(), written);
    // The complete value, defaults included: no preference was set by the test, yet font, columns
    // and window bounds are written out. Keys appear in alphabetical order.
    EXPECT_EQ(PlistlibReading(DomainFile(), "Shortcuts v2"),
              R"({"Preferences": {"Default": false, "Font": "Lucida Grande", "Font Size": 10.0, "Layout": {"Columns": [)"
              R"(["ULC0", {"Index": 0, "Width": 160}], ["ULC3", {"Index": 1, "Width": 180}], )"
              R"(["ULC4", {"Index": 2, "Width": 70}], ["ULC5", {"Index": 3, "Width": 178}], )"
              R"(["ULC6", {"Index": 4, "Width": 108}]], "Sort column": "", "Sort order": 1}, )"
              R"("Window Bounds": {"Height": 234.0, "Width": 616.0, "X": 61.0, "Y": 84.0}}, )"
              R"("Shortcuts": {"Name": "", "Shortcuts": [{"ID": "MIRROR-ID", "Name": "Mirror", "Remote Item": )"
              R"({"Info": {"Alias": false, "File": false, "Folder": true}, "Location": {"URL": )"
              R"("ftp://mirror.example.com/pub/"}, "Options": {"Retries": 0}}}]}})"
              "\n");
    EXPECT_EQ(PlistlibReading(DomainFile(), kExcludeSyncKeysKey), "[\"Shortcuts v2\"]\n");
    // Drops what the process holds, so that the last check proves the list can be read back from
    // disk.
    platform::UserDefaults::ResetAllForTesting();
    EXPECT_EQ(Names(*SavedData::FromUserPreferences()->GetCollection(), kStored), std::vector<std::string>{"Mirror"});
}

TEST_F(UserShortcutListTest, TheCurrentKeyWinsAndTheEarlierOneMigrates)
{
    // Both keys hold a readable list, and only the entry under the current key may come out: the
    // two lists are not merged.
    StoreDomain("{'Shortcuts v2': " + List("now", Entry("Current", "ftp://now.example.com/")) +
                ", 'Shortcuts': " + List("then", Entry("Earlier", "ftp://then.example.com/")) + "}");
    EXPECT_EQ(Names(*SavedData::FromUserPreferences()->GetCollection(), kStored), std::vector<std::string>{"Current"});

    // Replaces the whole domain, so the current key from the first half is gone and only the
    // earlier one is left.
    StoreDomain("{'Shortcuts': " + List("then", Entry("Earlier", "ftp://then.example.com/")) + "}");
    // Taken before the save, to show at the end that migrating copies the list and leaves the
    // earlier key's value as it was.
    const std::string earlier = PlistlibReading(DomainFile(), "Shortcuts");
    const ShortcutCollectionSavedDataPtr list = SavedData::FromUserPreferences();
    EXPECT_EQ(Names(*list->GetCollection(), kStored), std::vector<std::string>{"Earlier"});
    list->Save();
    EXPECT_NE(PlistlibReading(DomainFile(), "Shortcuts v2").find(R"("ID": "ID-Earlier")"), std::string::npos);
    EXPECT_EQ(PlistlibReading(DomainFile(), "Shortcuts"), earlier);
}

TEST_F(UserShortcutListTest, AnUnreadableListIsRescuedAndTheEarlierKeyIsNotConsulted)
{
    // The value under the current key is a dictionary, but its 'Preferences' is a string where a
    // dictionary is needed, so the list as a whole does not read.
    StoreDomain("{'Shortcuts v2': {'Preferences': 'not a dictionary'}, 'Shortcuts': " +
                List("then", Entry("Earlier", "ftp://then.example.com/")) + "}");
    // The rescue key ends in a time in seconds. Both readings enclose the load and not the save,
    // so the stamp has to be taken while loading.
    const long before = long(std::time(nullptr));
    const ShortcutCollectionSavedDataPtr list = SavedData::FromUserPreferences();
    const long after = long(std::time(nullptr));
    EXPECT_EQ(list->GetCollection()->Count(), 0u);  // the built-ins
    list->Save();

    // The name of the rescue key cannot be known beforehand, so all keys are searched for its
    // prefix; rfind with position 0 matches only at the start.
    const auto domain = platform::UserDefaults::Domain(kShortcutsDomain).copyAll();
    std::string rescueKey;
    for (const auto& [key, value] : *domain) {
        if (key.rfind("Shortcuts v2.Rescued.", 0) == 0) rescueKey = key;
    }
    // Has to stop the test: on an empty key, substr from position 21, the length of the prefix,
    // would throw.
    ASSERT_FALSE(rescueKey.empty());
    const long stamp = std::stol(rescueKey.substr(std::string("Shortcuts v2.Rescued.").size()));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(PlistlibReading(DomainFile(), rescueKey), R"({"Preferences": "not a dictionary"})" "\n");
    // The earlier list was readable but not used, as the count of 0 shows, and it is still there
    // after the save.
    EXPECT_NE(PlistlibReading(DomainFile(), "Shortcuts").find("Earlier"), std::string::npos);
}

TEST_F(UserShortcutListTest, OneEntryThatDoesNotReadNoLongerHidesTheOthers)
{
    // Two of the four entries are bad in different ways: "Broken" has an address that does not
    // parse, and "NoOptions" has no 'Remote Item' at all. Good entries stand before and after
    // them, so reading must go on past a failure.
    StoreDomain("{'Shortcuts v2': " +
                List("mine", Entry("First", "ftp://first.example.com/") + ", " + Entry("Broken", "gopher:://") + ", " +
                                 "{'Name': 'NoOptions'}, " + Entry("Last", "sftp://ann@last.example.com/")) +
                "}");
    const ShortcutCollectionSavedDataPtr list = SavedData::FromUserPreferences();
    EXPECT_EQ(list->GetFormat(), SavedData::format_CFPreferences);
    EXPECT_EQ(list->GetCollection()->GetName(), "mine");
    EXPECT_EQ(Names(*list->GetCollection(), kStored), (std::vector<std::string>{"First", "Last"}));
    EXPECT_EQ(list->GetCollection()->Get(1, kStored)->GetID(), "ID-Last");

    // The user hears once how many were left out, and where the whole list is.
    const auto& alerts = test_support::RecordedAlerts();
    // One alert covers both bad entries. The assertion guards the access to alerts[0] that
    // follows.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "2 of your shortcuts could not be read.");
    ASSERT_TRUE(alerts[0].explanation);
    // Only the opening quote and the prefix are looked for, as the key's ending differs from run
    // to run.
    EXPECT_NE(alerts[0].explanation->find("\"Shortcuts v2.Rescued."), std::string::npos) << *alerts[0].explanation;

    list->Save();
    const auto domain = platform::UserDefaults::Domain(kShortcutsDomain).copyAll();
    size_t rescued = 0;
    for (const auto& [key, value] : *domain) {
        if (key.rfind("Shortcuts v2.Rescued.", 0) != 0) continue;
        ++rescued;
        EXPECT_NE(PlistlibReading(DomainFile(), key).find("Broken"), std::string::npos);
    }
    // One copy of the whole list is kept, not one for each bad entry, and the save adds no second
    // one.
    EXPECT_EQ(rescued, 1u);
    EXPECT_EQ(PlistlibReading(DomainFile(), "Shortcuts v2").find("Broken"), std::string::npos);
}

TEST_F(UserShortcutListTest, AFolderThatCannotBeWrittenRaises)
{
    const ShortcutCollectionSavedDataPtr list = SavedData::FromUserPreferences();
    list->GetCollection()->Append(Make("Mirror", "ftp://mirror.example.com/pub/"));
    // A directory at this path blocks the write even for root, whom file permissions would not
    // stop. It is made after the load, which therefore still finds no stored list.
    fs::create_directories(DomainFile());  // the domain's file cannot be replaced
    EXPECT_THROW(list->Save(), OSError);
    EXPECT_EQ(list->GetFormat(), SavedData::format_CFPreferences);
    fs::remove_all(DomainFile());
}

}  // namespace

// With no list in the user defaults, the tab-separated list of earlier
// versions in the preferences folder is read, and saved under the current key.
TEST_F(UserShortcutListTest, ALegacyShortcutsFileIsReadWhenTheDefaultsHoldNoList)
{
    const fs::path legacy = platform::UserDefaultsFolder() / "Ludra Shortcuts";
    // One record, its fields parted by tabs and ended by a carriage return, not a newline.
    test_support::WriteFile(legacy, "Old server\tftp://old.example.com/pub/\t1\t-1\t0\r");
    const ShortcutCollectionSavedDataPtr list = SavedData::FromUserPreferences();
    // TearDown clears only the domain file, so a legacy file left here would give later tests a
    // list. Removing it before the checks also shows that the entries are already in memory.
    fs::remove(legacy);
    // The list takes on the preferences format although it came from a file, which is why Save
    // goes to the current key.
    EXPECT_EQ(list->GetFormat(), SavedData::format_CFPreferences);
    EXPECT_EQ(Names(*list->GetCollection(), kStored), std::vector<std::string>{"Old server"});
    list->Save();
    EXPECT_NE(PlistlibReading(DomainFile(), "Shortcuts v2").find(R"("URL": "ftp://old.example.com/pub/")"),
              std::string::npos);
}
