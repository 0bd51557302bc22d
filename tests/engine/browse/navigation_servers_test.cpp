// A transfer window on vsftpd, proftpd and sshd: folder history, typed
// names and the single-item commands, each checked on the server's own
// files.
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/idle.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/navigation.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/browse/typed_names.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/proftpd_server.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/sftp_window.h"
#include "support/engine/window_login.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace test_support;
using namespace WindowState;
namespace fs = std::filesystem;

namespace {

// The servers that every test below runs against: two for FTP and one for SFTP.
enum class Peer { vsftpd, proftpd, sshd };

// Supplies the last part of each test's name, so a failure shows which server it came from.
// GoogleTest accepts only letters, digits and underscores here.
std::string PeerName(const ::testing::TestParamInfo<Peer>& info)
{
    switch (info.param) {
    case Peer::vsftpd: return "vsftpd";
    case Peer::proftpd: return "proftpd";
    default: return "sshd";
    }
}

// The permissions matter only to cmd_SetPermissions; the other commands leave them at 0.
CodedFFname Entry(const std::string& name, uint32_t permissions = 0)
{
    CodedFFname entry;
    entry.SetName(name.c_str());
    entry.code = UNKNOWN_FF_CODE;
    entry.permissions = permissions;
    return entry;
}

// Keeps the permission bits and drops the file type. A file that cannot be read gives 0, which
// differs from the modes expected below, so a missing file fails the check.
mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class NavigationOnServersTest : public EngineWindowTest, public ::testing::WithParamInterface<Peer> {
protected:
    NavigationOnServersTest() : EngineWindowTest(false) {}

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        // Has to follow the base SetUp, so that no other clock is left in place while a real
        // server is answering.
        InstallEngineClock(nullptr);  // real ticks: the engine's timers run
        UseDownloadFolder.Set(false);  // a download asks where to put its file
        if (GetParam() == Peer::sshd) {
            sshd = std::make_unique<test_peers::SshdServer>();
            // The account's folder as a path on this disk, through which the tests look at the
            // server's files without asking the server.
            root = sshd->userRoot();
        } else {
            const test_peers::FtpServerOptions options{.anonymous = false, .localUser = true};
            if (GetParam() == Peer::vsftpd) {
                ftp = std::make_unique<test_peers::VsftpdServer>(options);
            } else {
                ftp = std::make_unique<test_peers::ProftpdServer>(options);
            }
            root = ftp->userRoot();
        }
        // Files put in place before the start become the account's.
        fs::create_directories(root / "docs");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the server starts.
        std::ofstream(root / "docs" / "inner.txt") << "inner\n";
        std::ofstream(root / "a.txt") << "a\n";
        if (sshd) {
            ASSERT_TRUE(sshd->start());
            ConnectSFTP();
        } else {
            ASSERT_TRUE(ftp->start());
            ConnectFTP();
        }
        // A failed assertion inside ConnectFTP or ConnectSFTP returns only from that helper. This
        // check stops SetUp itself when the login did not come to rest.
        ASSERT_EQ(tw->ludra_state, IDLE);
        // The same folder as root, but under the name the server reports. Window paths are
        // compared with home, files on disk with root.
        home = tw->work_dir;
        ASSERT_FALSE(home.empty());
    }

    void ConnectFTP()
    {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", ftp->port(), ftp->account().name,
                                                       ftp->account().password, "", nullptr);
        // A result of 0 means only that the login has begun; the wait below carries it through.
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
        ASSERT_TRUE(RunUntilRest());
    }

    void ConnectSFTP()
    {
        ASSERT_TRUE(ConnectSFTPWindow(tw, sshd->clientOptions(), sshd->host(), sshd->port(), sshd->login()));
        // The connection is open but no folder has been read. Setting the state and asking for a
        // poll lets the engine fetch the working folder as its first step.
        set_state(tw, GETTING_WD);
        poll_soon(tw);
        ASSERT_TRUE(RunUntilRest());
        // The tests go back to tw->home_dir, so it is filled here with the folder in which the
        // session began.
        SetTextField(tw->home_dir, tw->work_dir);
    }

    // Runs the main loop until the engine has stopped polling and the window is in a state where
    // nothing more happens by itself. The question for a local folder counts as rest, because only
    // an answer leads on from it; without it each typed download would wait out the 20 seconds.
    bool RunUntilRest()
    {
        return platform::RunLoop::Main().runUntil(
            [&] {
                const int16_t state = tw->ludra_state;
                return !tw->polling && (state == IDLE || state == IDLE_DISC || state == NOT_CONNECTED ||
                                        state == GET_NO_CHNG_DIR_ASK_FOLDER);
            },
            std::chrono::seconds(20));
    }

    // Runs one command on the given names and waits for it to end. The names are local and the
    // request only points to them; they live until the wait is over.
    void Run(int32_t command, const std::vector<CodedFFname>& entries, int16_t endState = IDLE)
    {
        CodedFFnameList names;
        for (const CodedFFname& entry : entries) names.Append(entry);
        NameCommand request;
        request.command = command;
        request.window = tw;
        request.names = &names;
        ASSERT_EQ(do_name_command(request), 0);
        ASSERT_TRUE(RunUntilRest());
        ASSERT_EQ(tw->ludra_state, endState);
    }

    void ChangeTo(const std::string& path)
    {
        do_change_dir(tw, path, false, false, false);
        ASSERT_TRUE(RunUntilRest());
        ASSERT_EQ(tw->ludra_state, IDLE);
    }

    // The download that a typed name starts asks for its local folder; the
    // answer is Cancel, which leaves the window idle where it went.
    void ExpectTypedGet(const std::string& text, const std::string& folder, const std::string& name)
    {
        SCOPED_TRACE(text);
        ASSERT_TRUE(do_typed_name_command(cmd_Get, tw, 0, text, nullptr));
        ASSERT_TRUE(RunUntilRest());
        // Both paths are normalised, so a "." or a doubled slash in one of them does not count as
        // a difference.
        EXPECT_EQ(fs::path(tw->work_dir).lexically_normal(), fs::path(folder).lexically_normal());
        // Reaching this state shows that the name was taken for a download and that its folder has
        // already been entered.
        ASSERT_EQ(tw->ludra_state, GET_NO_CHNG_DIR_ASK_FOLDER);
        CodedFFname item;
        ASSERT_TRUE(tw->namelist->Get(1, item));
        EXPECT_EQ(std::string(item.name), name);
        // Leaves the question behind so that the next command starts from idle. The window stays
        // in the folder it went to, and callers have to change back themselves.
        go_idle(tw, false);
    }

    // Just one of the two is set, and the tests use sshd as the sign that this is the SFTP run.
    std::unique_ptr<test_peers::FtpPeerServer> ftp;
    std::unique_ptr<test_peers::SshdServer> sshd;
    fs::path root;
    std::string home;
};

TEST_P(NavigationOnServersTest, BackUpAndHomeFollowTheServer)
{
    ChangeTo("docs");
    EXPECT_EQ(std::string(tw->work_dir), home + "/docs");
    // Rows count from 1, so a result above 0 means the name was found in the listing.
    EXPECT_GT(tw->file_list->FindByName("inner.txt", true), 0);
    do_go_to_parent(tw);
    ASSERT_TRUE(RunUntilRest());
    EXPECT_EQ(std::string(tw->work_dir), home);
    ASSERT_TRUE(history_can_go_back(tw));
    // Going up is itself a step in the history, so the folder to go back to is docs and not the
    // one before it.
    EXPECT_EQ(history_peek_previous(tw), home + "/docs");

    // history_go_back gives the path to return to, and ChangeTo then makes the server go there.
    // The history must afterwards stand on docs.
    ChangeTo(history_go_back(tw));
    EXPECT_EQ(std::string(tw->work_dir), home + "/docs");
    EXPECT_EQ(history_current(tw), home + "/docs");
    ChangeTo(tw->home_dir);
    EXPECT_EQ(std::string(tw->work_dir), home);
}

TEST_P(NavigationOnServersTest, ItemCommandsChangeTheServersFiles)
{
    Run(cmd_MakeFolder, {Entry("made")});
    EXPECT_TRUE(fs::is_directory(root / "made"));
    // Rename and move take their names as a pair, old then new. Each step works on the file the
    // last one left: a.txt becomes b.txt, then made/b.txt.
    Run(cmd_Rename, {Entry("a.txt"), Entry("b.txt")});
    EXPECT_TRUE(fs::exists(root / "b.txt"));
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    Run(cmd_Move, {Entry("b.txt"), Entry("made/b.txt")});
    EXPECT_TRUE(fs::exists(root / "made" / "b.txt"));
    EXPECT_FALSE(fs::exists(root / "b.txt"));
    Run(cmd_SetPermissions, {Entry("made/b.txt", 0600)});
    EXPECT_EQ(ModeOf(root / "made" / "b.txt"), mode_t(0600));
    if (sshd) return;  // raw commands are FTP's

    // The mode differs from the 0600 set above, so the check can pass only if this command reached
    // the server.
    Run(cmd_SendCommand, {Entry("SITE CHMOD 640 made/b.txt")});
    EXPECT_EQ(ModeOf(root / "made" / "b.txt"), mode_t(0640));
    EXPECT_EQ(std::string(tw->work_dir), home);  // read again, unchanged
    // The server ends the session, so the expected rest is the disconnected state; the window
    // keeps its last folder.
    Run(cmd_SendCommand, {Entry("QUIT")}, IDLE_DISC);
    EXPECT_EQ(tw->ludra_state, IDLE_DISC);
    EXPECT_EQ(std::string(tw->work_dir), home);
}

TEST_P(NavigationOnServersTest, TypedNamesNameTheFolderItsParentTheRootAndAddresses)
{
    const fs::path homePath(home);
    // A folder is named from its parent: with a home of /home/user, "." takes the window to /home
    // and asks for the item "user".
    ExpectTypedGet(".", homePath.parent_path().string(), homePath.filename().string());
    ChangeTo(home);
    // The root has no parent to name it from, so the window stays at "/" and the name is empty.
    ExpectTypedGet("/", "/", "");
    ChangeTo(home);
    // The address repeats the login of the open window, with the port that its server listens on.
    const std::string address = sshd ? "sftp://" + sshd->login() + "@127.0.0.1:" + std::to_string(sshd->port()) +
                                           "/docs/inner.txt"
                                     : "ftp://" + ftp->account().name + "@127.0.0.1:" + std::to_string(ftp->port()) +
                                           "/docs/inner.txt";
    // The path in the address counts from the login folder, so "/docs/inner.txt" is looked for in
    // the docs folder below home.
    ExpectTypedGet(address, home + "/docs", "inner.txt");
}

// Runs each test above once for each server, every time with a newly started one, because SetUp
// makes it.
INSTANTIATE_TEST_SUITE_P(Servers, NavigationOnServersTest, ::testing::Values(Peer::vsftpd, Peer::proftpd, Peer::sshd),
                         PeerName);

}  // namespace
