// The recent-connection list: one entry per server, the limit, the titles
// of the menu, and where the list is stored and found.
#include "shortcuts/recent_connections.h"

#include "model/coded_url.h"
#include "platform/user_defaults.h"
#include "shortcuts/nearest_shortcut.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/resource_fork_builder.h"
#include "support/test_home.h"
#include "system/fork.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace shortcut_fixtures;
namespace fs = std::filesystem;

namespace {

constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

class RecentConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        InstallNearestShortcutServices(nullptr);
        Reset();
    }
    static void Reset()
    {
        ForgetRecentConnections();
        platform::UserDefaults::ResetAllForTesting();
        fs::remove_all(DomainFile());
        fs::remove_all(platform::UserDefaultsFolder() / "Ludra Prefs");
    }
    static fs::path DomainFile() { return platform::UserDefaultsFolder() / "com.ludralabs.Ludra.plist"; }

    // What a listing of the folder adds.
    static ShortcutPtr Reach(const std::string& url)
    {
        const ShortcutPtr entry = Make("", url);
        GetRecentConnections()->Insert(0, entry);
        SaveRecentConnections();
        return entry;
    }
    static std::vector<std::string> Titles() { return Names(*GetRecentConnections(), kStored); }
};

TEST_F(RecentConnectionsTest, ElevenServersKeepTheTenMostRecent)
{
    for (int server = 1; server <= 11; ++server) Reach("ftp://host" + std::to_string(server) + ".example.com/");
    const auto titles = Titles();
    ASSERT_EQ(titles.size(), 10u);
    EXPECT_EQ(titles.front(), "host11.example.com");
    EXPECT_EQ(titles.back(), "host2.example.com");
}

TEST_F(RecentConnectionsTest, AServerReachedAgainMovesToTheTop)
{
    Reach("ftp://a.example.com/");
    Reach("ftp://b.example.com/");
    Reach("ftp://a.example.com/");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"a.example.com", "b.example.com"}));
}

TEST_F(RecentConnectionsTest, TheSameFolderKeepsItsEntryAnotherFolderReplacesIt)
{
    const ShortcutPtr first = Reach("ftp://ann@a.example.com/pub/");
    Reach("ftp://ann@a.example.com/pub/");
    ASSERT_EQ(GetRecentConnections()->Count(), 1u);
    EXPECT_EQ(GetRecentConnections()->Get(0, kStored)->GetID(), first->GetID());

    const ShortcutPtr other = Reach("ftp://ann@a.example.com/pub/docs/");
    ASSERT_EQ(GetRecentConnections()->Count(), 1u);
    EXPECT_EQ(GetRecentConnections()->Get(0, kStored)->GetID(), other->GetID());
    EXPECT_EQ(Titles(), std::vector<std::string>{"ann@a.example.com -- docs"});
}

TEST_F(RecentConnectionsTest, TitlesNameTheUserHostAndFolder)
{
    Reach("ftp://srv.example.com/");
    Reach("ftp://ann@a.example.com/");
    Reach("ftp://bob@b.example.com/home/bob/docs/");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"bob@b.example.com -- docs", "ann@a.example.com", "srv.example.com"}));
}

TEST_F(RecentConnectionsTest, OneUserAndHostOverSeveralProtocolsOrPortsSayWhich)
{
    Reach("ftp://solo.example.com/");
    Reach("ftp://ann@h.example.com/");
    Reach("sftp://ann@h.example.com/");
    Reach("ftps://ann@h.example.com/");
    Reach("ftp://ann@h.example.com:2121/");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"ann@h.example.com (FTP)", "ann@h.example.com (FTP with TLS/SSL)",
                                                  "ann@h.example.com (SFTP)", "ann@h.example.com (FTP)",
                                                  "solo.example.com"}));
}

TEST_F(RecentConnectionsTest, ASavedShortcutsNameTitlesTheEntryWithoutASuffix)
{
    class NearestWork : public NearestShortcutServices {
    public:
        ShortcutPtr FindNearestShortcut(const RemoteItemSpec& location) override
        {
            if (location.GetHost() != "work.example.com" || location.GetProtocol() != &IProtocol::FTP) return {};
            return Make("Work", "ftp://ann@work.example.com/");
        }
    };
    InstallNearestShortcutServices(std::make_shared<NearestWork>());
    Reach("ftp://ann@work.example.com/projects/docs/");
    Reach("sftp://ann@work.example.com/");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"ann@work.example.com", "Work -- docs"}));
}

TEST_F(RecentConnectionsTest, TheListIsStoredInTheArrayFormAndClearedToAnEmptyOne)
{
    Reach("ftp://ann@a.example.com/pub/");
    const std::string stored = PlistlibReading(DomainFile(), "Recent Connections v2");
    EXPECT_EQ(stored.find(R"([[{"ID": ")"), 0u) << stored;
    EXPECT_NE(stored.find(R"("Name": "ann@a.example.com -- pub", "Remote Item": {"Info": {"Alias": false, "File": false, )"
                          R"("Folder": true}, "Location": {"URL": "ftp://ann@a.example.com/pub/"}, "Options": {"Retries": 0}}}]])"),
              std::string::npos)
        << stored;
    EXPECT_EQ(PlistlibReading(DomainFile(), "com.apple.PreferenceSync.ExcludeSyncKeys"), "[\"Recent Connections v2\"]\n");

    // A new run finds the list as it was.
    const std::string id = GetRecentConnections()->Get(0, kStored)->GetID();
    ForgetRecentConnections();
    platform::UserDefaults::ResetAllForTesting();
    EXPECT_EQ(GetRecentConnections()->Get(0, kStored)->GetID(), id);

    ClearRecentConnections();
    EXPECT_EQ(PlistlibReading(DomainFile(), "Recent Connections v2"), "[[]]\n");
}

TEST_F(RecentConnectionsTest, AnEarlierKeyAndAnEarlierPreferencesFileAreRead)
{
    PlistlibWrite(DomainFile(), R"({'Recent Connections': [[{'Name': 'old title', 'Remote Item': {'Options': {'Retries': 0},
        'Location': {'URL': 'ftp://ann@earlier.example.com/'}, 'Info': {}}}]]})", false);
    platform::UserDefaults::ResetAllForTesting();
    EXPECT_EQ(Titles(), std::vector<std::string>{"ann@earlier.example.com"});
    Reset();

    // 'PREF' 75 of a "Ludra Prefs" file: packed address records.
    CodedURLList records;
    uint32_t identifier = 0;
    for (const char* url : {"ftp://ann@legacy.example.com/docs/", "ftp://bob@other.example.com/"}) {
        CodedURL record;
        CodedURLInitHeader(record);
        CodedURLSetName(record, "legacy name");
        ASSERT_TRUE(CodedURLSetLocation(record, url));
        records.Append(record, identifier);
    }
    const fs::path file = platform::UserDefaultsFolder() / "Ludra Prefs";
    test_support::WriteFile(file, "");
    const auto fork = test_support::BuildResourceFork({{0x50524546, 75, FlatCodedURLList(records)}});
    Utilities::WriteResourceFork(Utilities::FileRef(file.string(), false), std::string(fork.begin(), fork.end()));

    EXPECT_EQ(Titles(), (std::vector<std::string>{"ann@legacy.example.com -- docs", "bob@other.example.com"}));
    EXPECT_FALSE(platform::UserDefaults::Domain("com.ludralabs.Ludra").copyValue("Recent Connections v2"));
    Reach("ftp://new.example.com/");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"new.example.com", "ann@legacy.example.com -- docs",
                                                  "bob@other.example.com"}));
    EXPECT_NE(PlistlibReading(DomainFile(), "Recent Connections v2").find("legacy.example.com"), std::string::npos);
}

}  // namespace
