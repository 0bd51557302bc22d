// Folder listings: detailed listings of real servers become entries with
// their sizes; the scripted server shows the fall-backs between "LIST -al",
// "LIST" and "NLST", the replies that mean an empty folder, and that a
// folder the server will not show is an error, never an empty folder.
#include "ftp_transfer_session.h"

#include "peers/proftpd_server.h"
#include "peers/pure_ftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/vsftpd_server.h"
#include "core/services_text_window.h"
#include "core/transcript.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "transport/stream_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using test_peers::FtpPeerServer;
using test_peers::FtpServerOptions;

namespace {

std::string Transcript()
{
    return test_support::TextWindowState(GetTranscriptWindow())->text;
}

class FtpListings : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        UseDataConnectionMagic.Set(false);
        PreferPassiveMode.Set(true);
        PreferEpsv.Set(false);
        UnixListDashAL.Set(true);
    }
    void TearDown() override
    {
        UseDataConnectionMagic.Set(true);
        PreferEpsv.Set(true);
    }

    // Logged in, with the server's type known as the transfer engine
    // learns it before the first listing.
    static std::unique_ptr<FTP> LogIn(const ftp_test::Login& login)
    {
        auto engine = ftp_test::LoggedIn(login);
        if (!engine) return nullptr;
        char folder[1024] = {};
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_syst(folder, sizeof folder); }));
        return engine;
    }

    static std::unique_ptr<FTP> LogInAsAnn(test_peers::ScriptedFtpServer& server)
    {
        ftp_test::Login login;
        login.port = server.port();
        login.user = "ann";
        login.password = "secret-word";
        return LogIn(login);
    }

    static size_t Count(const std::vector<std::string>& commands, const std::string& command)
    {
        return size_t(std::count(commands.begin(), commands.end(), command));
    }
};

TEST_F(FtpListings, RealServersListEveryFileWithItsSize)
{
    FtpServerOptions options;
    options.anonymous = true;
    options.localUser = true;
    std::vector<std::unique_ptr<FtpPeerServer>> servers;
    servers.push_back(std::make_unique<test_peers::VsftpdServer>(options));
    servers.push_back(std::make_unique<test_peers::ProftpdServer>(options));
    servers.push_back(std::make_unique<test_peers::PureFtpdServer>(options));
    for (auto& server : servers) {
        SCOPED_TRACE(server->name());
        test_support::WriteFile(server->userRoot() / "alpha.txt", "alpha");
        test_support::WriteFile(server->userRoot() / "with space.bin", std::string(4321, 'x'));
        ASSERT_TRUE(server->start());
        auto engine = LogIn(ftp_test::LoginFor(*server));
        ASSERT_TRUE(engine);
        std::vector<CodedFFname> entries;
        ASSERT_FALSE(ftp_test::List(*engine, &entries)) << Transcript();
        EXPECT_EQ(ftp_test::Names(entries), (std::vector<std::string>{"alpha.txt", "with space.bin"}));
        for (const CodedFFname& entry : entries) {
            if (std::string(entry.name) == "with space.bin") {
                EXPECT_EQ(entry.size, 4321);
                EXPECT_EQ(entry.code, DOC_FF_CODE);
            }
        }
        // The raw lines of a listing command, one per call.
        std::string text;
        ASSERT_FALSE(ftp_test::Drive([&] {
            char* line = nullptr;
            const DomainError step = engine->ftp_verbose_list("LIST", &line);
            if (line) {
                text += line;
                std::free(line);
            }
            return step;
        })) << Transcript();
        EXPECT_NE(text.find("with space.bin\n"), std::string::npos) << text;
        EXPECT_NE(text.find("4321"), std::string::npos) << text;
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
    }
}

TEST_F(FtpListings, RefusedDashAlFallsBackToPlainListForTheConnection)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("ann", "secret-word");
    server.setReply("LIST -AL", {"500 Unknown option -al"});
    test_support::WriteFile(server.root() / "one.txt", "1");
    ASSERT_TRUE(server.start());
    auto engine = LogInAsAnn(server);
    ASSERT_TRUE(engine);
    for (int i = 0; i < 2; ++i) {
        std::vector<CodedFFname> entries;
        ASSERT_FALSE(ftp_test::List(*engine, &entries)) << Transcript();
        EXPECT_EQ(ftp_test::Names(entries), std::vector<std::string>{"one.txt"});
    }
    const std::vector<std::string> commands = server.commands();
    EXPECT_EQ(Count(commands, "LIST -al"), 1u);
    EXPECT_EQ(Count(commands, "LIST"), 2u);
}

TEST_F(FtpListings, RepliesThatMeanAnEmptyFolderGiveAnEmptyListing)
{
    struct Case {
        const char* reply;
        DomainError expected;
    };
    const Case cases[] = {
        {"550 No files found", DomainError()},
        {"501 No such folder contents", DomainError()},
        {"550 %RMS-E-FNF, file not found", DomainError()},
        // A folder the server will not show is not empty.
        {"550 /secret: Permission denied", ftp_errors::kPermissionDenied},
        {"550 Access is denied.", ftp_errors::kPermissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        test_peers::ScriptedFtpServer server;
        server.setAccount("ann", "secret-word");
        server.setReply("LIST", {c.reply});
        ASSERT_TRUE(server.start());
        auto engine = LogInAsAnn(server);
        ASSERT_TRUE(engine);
        std::vector<CodedFFname> entries;
        EXPECT_EQ(ftp_test::List(*engine, &entries), c.expected) << Transcript();
        EXPECT_TRUE(entries.empty());
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
    }
}

// vsftpd ends the listing of a folder it cannot open with a success reply;
// the folder is unreadable, not empty, and the connection stays usable.
TEST_F(FtpListings, FolderTheServerCannotOpenIsPermissionDeniedNotEmpty)
{
    FtpServerOptions options;
    options.localUser = true;
    test_peers::VsftpdServer server(options);
    test_support::WriteFile(server.userRoot() / "locked" / "kept.txt", "kept");
    ASSERT_TRUE(server.start());
    // Searchable, so the server can enter it, but not readable.
    std::filesystem::permissions(server.userRoot() / "locked", std::filesystem::perms::owner_exec |
                                                                  std::filesystem::perms::group_exec |
                                                                  std::filesystem::perms::others_exec);
    auto engine = LogIn(ftp_test::LoginFor(server));
    ASSERT_TRUE(engine);
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_cwd("locked"); })) << Transcript();
    std::vector<CodedFFname> entries;
    EXPECT_EQ(ftp_test::List(*engine, &entries), ftp_errors::kPermissionDenied) << Transcript();
    EXPECT_TRUE(entries.empty());
    char* line = nullptr;
    EXPECT_EQ(ftp_test::Drive([&] {
                  const DomainError step = engine->ftp_verbose_list("LIST", &line);
                  std::free(line);
                  line = nullptr;
                  return step;
              }),
              ftp_errors::kPermissionDenied);
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
    std::filesystem::permissions(server.userRoot() / "locked", std::filesystem::perms::owner_all);
}

}  // namespace
