// The FTP engine against a scripted server that misbehaves the ways real
// servers were seen to: downloads that end short of the size the server
// gave, replies that mix codes inside a multi-line reply, data-connection
// replies of the wrong kind.
#include "ftp_transfer_session.h"

#include "peers/scripted_ftp_server.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

using ::testing::HasSubstr;
using test_peers::ScriptedFtpServer;

namespace {

constexpr const char* kUser = "scripted";
constexpr const char* kPassword = "Scr1pted-pw";

class MisbehavingServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        server.setAccount(kUser, kPassword);
    }

    ftp_test::Login AccountLogin() const
    {
        ftp_test::Login login;
        login.port = server.port();
        login.user = kUser;
        login.password = kPassword;
        return login;
    }

    void WriteFile(const std::string& name, size_t size)
    {
        std::ofstream out(server.root() / name, std::ios::binary);
        out << std::string(size, 'x');
    }

    // A download as the transfer engine runs it, with the size the listing
    // gave for the file.
    ftp_test::DownloadResult DownloadListed(FTP& engine, const std::string& name, int64_t listedSize,
                                           std::string* contents)
    {
        std::vector<char> buffer(ftp_test::kTransferBufferSize);
        ftp_test::DownloadResult result;
        result.error = ftp_test::Drive([&] {
            int64_t count = int64_t(buffer.size());
            int64_t total = listedSize;
            int64_t date = 0;
            bool activity = false;
            const DomainError step = engine.ftp_retrieve(name.c_str(), true, false, buffer.data(), 0, &count, &total,
                                                         &date, &activity, false);
            if (total > 0) result.total = total;
            if (count > 0) contents->append(buffer.data(), size_t(count));
            return step;
        });
        return result;
    }

    ScriptedFtpServer server;
};

TEST_F(MisbehavingServer, DownloadThatEndsShortOfItsSizeFailsAndKeepsWhatCame)
{
    const struct {
        const char* name;
        size_t sent;
        std::vector<std::string> sizeReply;  // empty: the server's own
        int64_t listed;
        const char* message;  // empty: the download is complete
    } cases[] = {
        {"half.bin", 131072, {"213 262144"}, 0, "131072 of 262144 bytes"},
        {"listed.bin", 1000, {"550 SIZE not allowed here"}, 2000, "1000 of 2000 bytes"},
        {"whole.bin", 4096, {}, 0, ""},
        {"unlisted.bin", 1000, {"550 SIZE not allowed here"}, 0, ""},
    };
    for (const auto& c : cases) {
        WriteFile(c.name, c.sent);
        if (!c.sizeReply.empty()) server.setReply(std::string("SIZE ") + c.name, c.sizeReply);
    }
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::LoggedIn(AccountLogin());
    ASSERT_TRUE(engine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string contents;
        const ftp_test::DownloadResult result = DownloadListed(*engine, c.name, c.listed, &contents);
        EXPECT_EQ(contents.size(), c.sent);
        if (*c.message == 0) {
            EXPECT_FALSE(result.error) << engine->ftp_server_message();
        } else {
            EXPECT_EQ(result.error, ftp_errors::kTransferRefusedForNow);
            EXPECT_THAT(engine->ftp_server_message(), HasSubstr(c.message));
        }
        // The connection stays usable for the next file.
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
    }
}

// A name longer than an entry holds is never cut: a cut name names another
// item, which a download or a delete would then touch.
TEST_F(MisbehavingServer, NamesTooLongToHoldAreLeftOutAndNeverSentCut)
{
    const std::string longest(511, 'k');
    const std::string tooLong(600, 'n');
    const std::string farTooLong(5000, 'f');
    const auto line = [](const std::string& name) {
        return "-rw-r--r--    1 0        0               6 Dec 24  2019 " + name + "\r\n";
    };
    server.setListing("/", line("short.txt") + line(longest) + line(tooLong) + line(farTooLong));
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::LoggedIn(AccountLogin());
    ASSERT_TRUE(engine);
    char folder[1024] = {};
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_syst(folder, sizeof folder); }));
    std::vector<CodedFFname> entries;
    ASSERT_FALSE(ftp_test::List(*engine, &entries));
    EXPECT_EQ(ftp_test::Names(entries), (std::vector<std::string>{longest, "short.txt"}));

    // Sent whole or not at all.
    std::string contents;
    EXPECT_TRUE(ftp_test::DownloadToString(*engine, tooLong, &contents));
    EXPECT_EQ(ftp_test::DownloadToString(*engine, farTooLong, &contents), ftp_errors::kCommandRefused);
    EXPECT_THAT(engine->ftp_server_message(), HasSubstr("5000 bytes"));
    const std::vector<std::string> commands = server.commands();
    EXPECT_THAT(commands, ::testing::Contains("RETR " + tooLong));
    for (const std::string& command : commands) EXPECT_EQ(command.find(farTooLong.substr(0, 400)), std::string::npos);
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
}

// Inside a multi-line reply, a line that starts with another code is text:
// the reply ends only at its own code and a space.
TEST_F(MisbehavingServer, MultiLineReplyEndsOnlyAtItsOwnCode)
{
    server.setGreeting({"220-Welcome", "230 users log in with their own names", "220-still the greeting", "220 Ready"});
    server.setReply("HELP", {"214-Commands:", "200 is not the end", "214 Done"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::LoggedIn(AccountLogin());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->RepliesOutstanding(), 0);
    char reply[4096] = {};
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_cmd("HELP", reply); }));
    EXPECT_STREQ(reply, "Commands:\nis not the end\nDone");
    // Every later reply still belongs to its own command.
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_pasv(&address, &port); }));
    EXPECT_NE(port, 0);
}

// Only 227 answers PASV and only 229 answers EPSV.
TEST_F(MisbehavingServer, PassiveRepliesOfAnotherKindAreRefused)
{
    server.setReply("PASV", {"200 Entering Passive Mode (127,0,0,1,0,0)"});
    server.setReply("EPSV", {"200 Entering Extended Passive Mode (|||0|)"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::LoggedIn(AccountLogin());
    ASSERT_TRUE(engine);
    uint32_t address = 0;
    uint16_t port = 0;
    EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_pasv(&address, &port); }), ftp_errors::kUnexpectedReply);
    EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_epsv(&address, &port); }), ftp_errors::kUnexpectedReply);
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
}

// A server that never greets (an implicit-TLS server on another port than
// 990) fails the login after the stall limit, saying it did not answer.
TEST_F(MisbehavingServer, ServerThatNeverGreetsFailsAfterTheStallLimit)
{
    server.setGreeting({});
    ASSERT_TRUE(server.start());
    StallTimeout.Set(1);
    auto engine = ftp_test::MakeEngine();
    const DomainError result = ftp_test::LogIn(*engine, AccountLogin());
    StallTimeout.Set(60);
    EXPECT_EQ(result, DomainError::FromErrno(ETIMEDOUT));
    EXPECT_THAT(engine->ftp_server_message(), HasSubstr("did not answer"));
}

// "SITE INDEX" hands over one found path per call, then ends with the reply.
TEST_F(MisbehavingServer, SiteIndexDeliversEveryFoundPath)
{
    server.setReply("SITE INDEX report", {"150-Searching", "a|b|/x/y", "c| /z", "226 Done"});
    server.setReply("SITE INDEX missing", {"501 No index here"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::LoggedIn(AccountLogin());
    ASSERT_TRUE(engine);
    std::vector<std::string> found;
    EXPECT_FALSE(ftp_test::Drive([&] {
        char* text = nullptr;
        const DomainError step = engine->ftp_index("report", &text);
        if (text) found.emplace_back(text);
        return step;
    }));
    EXPECT_EQ(found, (std::vector<std::string>{"/x/y", "/z"}));
    EXPECT_EQ(engine->RepliesOutstanding(), 0);
    EXPECT_EQ(ftp_test::Drive([&] {
                  char* text = nullptr;
                  return engine->ftp_index("missing", &text);
              }),
              ftp_errors::kSiteIndexFailed);
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
}

}  // namespace
