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
#include "platform/run_loop.h"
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

// Every line a listing reads is in the transcript once, whole and in the
// order read, as soon as ftp_list has ended: after a complete listing, and
// when the server goes away in the middle of one (a throttled listing, the
// server stopped once some entries have arrived, the first 64 KiB sent at
// once and the rest slowly).
TEST_F(FtpListings, TranscriptShowsEveryLineReadWholeAndInOrderAlsoWhenTheConnectionDrops)
{
    std::vector<std::string> lines;
    std::string listing;
    for (int i = 0; i < 3000; ++i) {
        lines.push_back("-rw-r--r--    1 0        0            " + std::to_string(1000 + i) + " Dec 24  2019 entry-" +
                        std::to_string(i) + ".txt");
        listing += lines.back() + "\r\n";
    }
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "the server stops midway" : "a complete listing");
        test_peers::ScriptedFtpServer server;
        server.setAccount("ann", "secret-word");
        server.setListing("/", listing);
        if (drop) server.setThrottle(20000);
        ASSERT_TRUE(server.start());
        auto engine = LogInAsAnn(server);
        ASSERT_TRUE(engine);
        // Read without GetTranscriptWindow, which would write what waits.
        const TextWindowRef window = GetTranscriptWindow();
        test_support::ClearTextWindow(window);

        CodedFFnameList list;
        DomainError result = kDomainErrorInProgress;
        bool stopped = false;
        ASSERT_TRUE(platform::RunLoop::Main().runUntil(
            [&] {
                result = engine->ftp_list(&list);
                if (drop && list.Count() >= 50 && !stopped) {
                    server.stop();
                    stopped = true;
                }
                return !result.IsInProgress();
            },
            std::chrono::seconds(30)));
        std::vector<std::string> shown;
        const std::string text = test_support::TextWindowState(window)->text;
        for (size_t from = 0; from < text.size();) {
            const size_t end = std::min(text.find('\r', from), text.size());
            const std::string line = text.substr(from, end - from);
            if (line.rfind("-rw-r--r--", 0) == 0) shown.push_back(line);
            from = end + 1;
        }
        if (!drop) {
            EXPECT_FALSE(result) << text;
            EXPECT_EQ(shown, lines);
            EXPECT_GT(text.find("\r226 "), text.rfind(lines.back())) << "the final reply comes after the lines";
            continue;
        }
        EXPECT_TRUE(result) << "the listing ended by the drop is a failure";
        ASSERT_GE(list.Count(), 50);
        // One shown line per entry taken; the last may be a line the drop cut.
        ASSERT_EQ(int(shown.size()), list.Count()) << text;
        ASSERT_LT(shown.size(), lines.size());
        for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i], lines[i]);
        EXPECT_EQ(lines[shown.size() - 1].rfind(shown.back(), 0), 0u) << shown.back();
        EXPECT_EQ(text.find("LIST"), text.rfind("LIST")) << "the listing was not asked again";
        EXPECT_LT(text.find("LIST"), text.find(shown.front())) << text;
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
