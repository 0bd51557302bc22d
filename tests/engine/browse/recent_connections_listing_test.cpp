// A folder listed on a real server joins the recent connections, stored in
// the user defaults: listing the same folder again writes nothing.
#include "engine/browse/navigation.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "platform/user_defaults.h"
#include "shortcuts/recent_connections.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace test_support;
using namespace WindowState;
namespace fs = std::filesystem;

namespace {

// Logs a window in to a local FTP server, lists a folder there and follows the resulting entry
// into the recent connections, both in memory and in the preferences file. The fixture clears
// these stores, prepares the server's folder and starts the server; each test then begins a login
// and runs the main loop until the window rests. Writes are detected by comparing the file's inode
// before and after a step. Entries are read with kStored, which applies no sort key.
constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

class RecentConnectionsListingTest : public EngineWindowTest {
protected:
    RecentConnectionsListingTest() : EngineWindowTest(false) {}

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallEngineClock(nullptr);  // real ticks: the engine's timers run
        ForgetRecentConnections();
        platform::UserDefaults::ResetAllForTesting();
        // With the file gone, DomainInode starts at 0, so the first save can be told from a file
        // left by an earlier run.
        fs::remove(DomainFile());
        server = std::make_unique<test_peers::VsftpdServer>(
            test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
        fs::create_directories(server->userRoot() / "docs");
        std::ofstream(server->userRoot() / "docs" / "inner.txt") << "inner\n";
        ASSERT_TRUE(server->start());
    }
    void TearDown() override
    {
        EngineWindowTest::TearDown();
        ForgetRecentConnections();
        platform::UserDefaults::ResetAllForTesting();
    }

    static fs::path DomainFile() { return platform::UserDefaultsFolder() / "com.ludralabs.Ludra.plist"; }
    // The domain file is replaced whole at every write: a new inode.
    static ino_t DomainInode()
    {
        struct stat status {};
        // 0 means that there is no file. Two different values prove at least one write between
        // them, but not how many.
        return ::stat(DomainFile().c_str(), &status) == 0 ? status.st_ino : 0;
    }

    bool RunUntilIdle()
    {
        // An idle state alone is not enough, since a step may still be running; polling must be
        // off too. The disconnected states also end the wait, so a failed login returns at once
        // instead of after 20 seconds, and callers must still check for IDLE.
        return platform::RunLoop::Main().runUntil(
            [&] {
                const int16_t state = tw->ludra_state;
                return !tw->polling && (state == IDLE || state == IDLE_DISC || state == NOT_CONNECTED);
            },
            std::chrono::seconds(20));
    }

    std::unique_ptr<test_peers::VsftpdServer> server;
};

TEST_F(RecentConnectionsListingTest, ListingAFolderTwiceWritesTheDomainOnce)
{
    auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server->port(),
                                                   server->account().name, server->account().password, "docs/",
                                                   nullptr);
    ASSERT_EQ(StartWindowLogin(tw, spec), 0);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(tw->ludra_state, IDLE);

    int writes = 0;
    ino_t seen = DomainInode();
    // The login's listing turns 0 into a real inode and counts as one write. The second listing
    // must leave the inode alone, so the total stays at 1.
    if (seen != 0) ++writes;
    // Copied because the folder change works on the same window whose field holds this path.
    const std::string folder = tw->list_dir;
    do_change_dir(tw, folder, false, false, false);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(tw->ludra_state, IDLE);
    if (DomainInode() != seen) ++writes;
    EXPECT_EQ(writes, 1);

    const ShortcutCollectionPtr recents = GetRecentConnections();
    ASSERT_EQ(recents->Count(), 1u);
    const auto entry = recents->Get(0, kStored);
    // The name joins account, host and folder, and the folder loses the trailing slash of "docs/".
    EXPECT_EQ(entry->GetName(), server->account().name + "@127.0.0.1 -- docs");
    const auto location = entry->GetConstItemAccessSpec()->GetRemoteItemSpec();
    EXPECT_EQ(location->GetPort(), server->port());
    // A missing password and an empty one are both accepted.
    EXPECT_FALSE(location->GetPassword() && !location->GetPassword()->empty()) << "no password in the list";
    const std::string stored = ReadFile(DomainFile());
    // The file's raw content is searched as well, since an entry without a password in memory does
    // not show what was written.
    EXPECT_EQ(stored.find(server->account().password), std::string::npos);
}

TEST_F(RecentConnectionsListingTest, AListThatCannotBeSavedDoesNotFailTheListing)
{
    // A folder now stands at the file's path, and a file cannot be renamed over a folder, so each
    // save fails.
    fs::create_directories(DomainFile());  // the domain's file cannot be replaced
    auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server->port(),
                                                   server->account().name, server->account().password, "docs/",
                                                   nullptr);
    ASSERT_EQ(StartWindowLogin(tw, spec), 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_TRUE(tw->file_list_valid);
    EXPECT_EQ(GetRecentConnections()->Count(), 1u);  // kept in memory, saved with the next change
    // The path is a folder here, and it must go so that later saves can create the file again.
    fs::remove_all(DomainFile());
}

}  // namespace
