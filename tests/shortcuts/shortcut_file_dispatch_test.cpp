// Shortcut files the user opens go to the reader of their form: by the Finder
// type in "user.com.apple.FinderInfo" (set here with setfattr, on a folder of
// the build tree: tmpfs keeps no user attributes), then by the exact
// extension "plist"; and what the preferences-file reader refuses.
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/error.h"
#include "platform/property_list.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;
namespace fs = std::filesystem;

namespace {

constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

const std::string kLegacyList = "Legacy\tftp://legacy.example.com/\t1\t-1\t0\r";
const std::string kBookmark = "DIR ftp://bookmark.example.com/pub/\r";

class ShortcutFileDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: ctest runs the tests side by side.
        mFolder = fs::path(LUDRA_TEST_BUILD_DIR) / "test-attributes" /
                  (std::string("shortcut-files-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // A file with the bytes and, unless empty, the Finder type.
    fs::path Make(const std::string& name, const std::string& bytes, const std::string& type = "")
    {
        const fs::path path = mFolder / name;
        test_support::WriteFile(path, bytes);
        if (!type.empty()) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", type[0], type[1], type[2], type[3]);
            const auto set = test_support::RunCommand("setfattr -n user.com.apple.FinderInfo -v 0x" + std::string(hex) +
                                                      std::string(56, '0') + " '" + path.string() + "' 2>&1");
            EXPECT_EQ(set.status, 0) << set.output << " (the package attr provides setfattr)";
        }
        return path;
    }

    // A property-list list file's bytes, or the value under keys of a
    // preferences file.
    std::string ListBytes(const std::string& name)
    {
        const auto list = boost::make_shared<ShortcutCollection>(name);
        list->Append(shortcut_fixtures::Make(name, "ftp://" + name + ".example.com/"));
        return Bytes(SavedData::ToPropertyList(list, boost::make_shared<ShortcutCollectionPreferences>()));
    }
    static std::string Bytes(const platform::ValueRef& value)
    {
        const auto bytes = platform::WritePropertyList(*value, platform::PropertyListFormat::Binary);
        return std::string(bytes->begin(), bytes->end());
    }
    static platform::ValueRef Value(const std::string& bytes) { return platform::ReadPropertyList(bytes).value; }

    fs::path mFolder;
};

std::string FirstName(const ShortcutCollectionSavedDataPtr& read)
{
    return read->GetCollection()->Count() ? read->GetCollection()->Get(0, kStored)->GetName() : "";
}

}  // namespace

TEST_F(ShortcutFileDispatch, FinderTypeFirstThenTheExactExtension)
{
    const std::string list = ListBytes("listed");
    const std::string preferences =
        Bytes(platform::Dictionary::Create({{"Shortcuts v2", Value(ListBytes("current"))},
                                            {"Shortcuts", Value(ListBytes("earlier"))},
                                            {"Other", platform::MakeInt(1)}}));
    const std::string earlierOnly = Bytes(platform::Dictionary::Create({{"Shortcuts", Value(ListBytes("earlier"))}}));
    struct Case {
        const char* what;
        fs::path file;
        SavedData::EFormat format;
        std::string firstName;
    } const cases[] = {
        {"'LLST' named .plist", Make("legacy.plist", kLegacyList, "LLST"), SavedData::format_LudraShortcutListFile,
         "Legacy"},
        {"'AURL' named .plist", Make("bookmark.plist", kBookmark, "AURL"), SavedData::format_AnarchieBookmarkFile,
         "bookmark.plist"},
        {"PLIST in capitals", Make("list.PLIST", list), SavedData::format_LudraShortcutListXMLFile, "listed"},
        {"no type and no extension", Make("list", list), SavedData::format_LudraShortcutListXMLFile, "listed"},
        {"another type, another extension", Make("list.llsx", list, "LLSX"), SavedData::format_LudraShortcutListXMLFile,
         "listed"},
        {"a preferences file", Make("prefs.plist", preferences), SavedData::format_PreferencesFile, "current"},
        {"an earlier preferences file", Make("old.plist", earlierOnly), SavedData::format_PreferencesFile, "earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShortcutCollectionSavedDataPtr read = SavedData::FromFile(Utilities::FileRef(c.file.string(), false));
        EXPECT_EQ(read->GetFormat(), c.format);
        EXPECT_EQ(FirstName(read), c.firstName);
    }
}

TEST_F(ShortcutFileDispatch, FilesThatAreRefused)
{
    const std::string message = "this kind of bookmark list is not supported";
    try {
        // A readable list in the file: it is never read.
        SavedData::FromFile(Utilities::FileRef(Make("bookmarks", ListBytes("x"), "ALST").string(), false));
        ADD_FAILURE() << "a bookmark list must be refused";
    } catch (const Error& error) {
        EXPECT_EQ(error.GetMessage(), message);
    }

    struct Case {
        const char* what;
        std::string bytes;
    } const noList[] = {
        {"an array at the top", Bytes(platform::Array::Create({platform::MakeInt(1)}))},
        {"neither key", Bytes(platform::Dictionary::Create({{"Other", platform::MakeInt(1)}}))},
    };
    for (const Case& c : noList) {
        SCOPED_TRACE(c.what);
        try {
            SavedData::FromFile(Utilities::FileRef(Make("Ludra Prefs.plist", c.bytes).string(), false));
            ADD_FAILURE() << "the file holds no list";
        } catch (const Error& error) {
            EXPECT_NE(error.GetMessage().find("\"Ludra Prefs.plist\""), std::string::npos) << error.GetMessage();
        }
    }
    try {
        SavedData::FromFile(Utilities::FileRef(Make("text.plist", "just text").string(), false));
        ADD_FAILURE() << "text is no property list";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -31000);
    }
}
