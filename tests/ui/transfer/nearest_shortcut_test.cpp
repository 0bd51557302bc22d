// The recent connections are titled with the nearest saved shortcut of the
// default shortcuts window: the deepest folder at or above the entry's
// location on the same server, account and security, the first stored of
// equal ones, none with the preference off.
#include "engine/services/shortcuts_window_services.h"
#include "prefs/preferences_table.h"
#include "shortcuts/nearest_shortcut.h"
#include "shortcuts/recent_connections.h"
#include "shortcuts/shortcut_collection.h"
#include "support/listed_shortcuts_window.h"
#include "ui/transfer/window_title.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

RemoteItemSpecPtr Spec(const std::string& address)
{
    RemoteItemSpecPtr spec =
        RemoteItemSpec::FromURL(address, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
    EXPECT_TRUE(spec) << address;
    return spec;
}

ShortcutPtr MakeShortcut(const std::string& name, const std::string& address)
{
    return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(Spec(address), SessionOptions()),
                                        name);
}

using test_support::ListedShortcuts;

class NearestShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShortcutsWindowServices(std::make_unique<ListedShortcuts>(std::vector<ShortcutPtr>{
            MakeShortcut("Pub", "ftp://ann@h.example.com/pub/"),
            MakeShortcut("Below", "ftp://ann@h.example.com/pub/mac/old/deeper/"),
            MakeShortcut("Mac", "ftp://ann@h.example.com/pub/mac/"),
            MakeShortcut("Mac again", "ftp://ann@h.example.com/pub/mac/"),
            MakeShortcut("Pub later", "ftp://ann@h.example.com/pub/"),
            MakeShortcut("Bob", "ftp://bob@h.example.com/pub/"),
            MakeShortcut("Port", "ftp://ann@h.example.com:2121/pub/"),
            MakeShortcut("Secure", "sftp://ann@h.example.com/pub/"),
        }));
        InstallShortcutsWindowNearestShortcut();
    }
    void TearDown() override
    {
        TransferWindowShowNearestShortcut.Set(true);
        InstallNearestShortcutServices(nullptr);
        InstallShortcutsWindowServices(nullptr);
    }
    static std::string NearestName(const std::string& address)
    {
        const ShortcutPtr found = FindNearestShortcut(*Spec(address));
        return found ? found->GetName() : "";
    }
};

TEST_F(NearestShortcutTest, TheDeepestFolderAtOrAboveTheLocationWins)
{
    const struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"ftp://ann@h.example.com/pub/mac/old/", "Mac"},
        {"ftp://ann@h.example.com/pub/mac/", "Mac"},
        {"ftp://ann@h.example.com/pub/other/", "Pub"},
        {"ftp://ann@h.example.com/pub/", "Pub"},
        {"ftp://ann@h.example.com/", ""},                  // above every shortcut
        {"ftp://bob@h.example.com/pub/x/", "Bob"},         // another account
        {"ftp://ann@h.example.com:2121/pub/x/", "Port"},   // another port
        {"sftp://ann@h.example.com/pub/mac/", "Secure"},   // another protocol
        {"ftp://ann@other.example.com/pub/mac/", ""},      // another server
    };
    for (const auto& c : cases) EXPECT_EQ(NearestName(c.address), c.name) << c.address;

    TransferWindowShowNearestShortcut.Set(false);
    EXPECT_EQ(NearestName("ftp://ann@h.example.com/pub/mac/old/"), "");
}

TEST_F(NearestShortcutTest, RecentConnectionsAreTitledWithIt)
{
    const ShortcutCollectionPtr recent = boost::make_shared<ShortcutCollection>("recent");
    recent->Insert(0, MakeShortcut("", "ftp://ann@other.example.com/pub/"));
    recent->Insert(0, MakeShortcut("", "ftp://ann@h.example.com/pub/mac/old/"));
    RefreshRecentConnections(recent);
    ASSERT_EQ(recent->Count(), 2u);
    EXPECT_EQ(recent->Get(0, kStored)->GetName(), "Mac -- old");
    EXPECT_EQ(recent->Get(1, kStored)->GetName(), "ann@other.example.com -- pub");
}

}  // namespace
