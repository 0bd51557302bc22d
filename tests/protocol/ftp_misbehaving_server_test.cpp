// The FTP engine against a scripted server that misbehaves the ways real
// servers were seen to: downloads that end short of the size the server
// gave, replies that mix codes inside a multi-line reply, data-connection
// replies of the wrong kind.
#include "ftp_transfer_session.h"

#include "peers/scripted_ftp_server.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"
#include "system/date_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <utime.h>

using ::testing::HasSubstr;
using test_peers::ScriptedFtpServer;

namespace {

constexpr const char* kUser = "scripted";
constexpr const char* kPassword = "Scr1pted-pw";
constexpr int64_t kUnixEpochInMacSeconds = 2082844800;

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

// A download asks for the date and the size in one write: each reply is
// read as the answer to its own question, a refusal of either included.
TEST_F(MisbehavingServer, DateAndSizeAskedTogetherEachGetTheirOwnReply)
{
    const struct {
        const char* name;
        std::vector<std::string> mdtmReply;  // empty: the server's own
        std::vector<std::string> sizeReply;
        int64_t listed;
        int64_t date;   // what the download reports
        int64_t total;
    } cases[] = {
        {"dated.bin", {}, {}, 0, kUnixEpochInMacSeconds + 1'600'000'000, 3000},
        {"undated.bin", {"550 No date for you"}, {}, 0, -1, 3000},
        {"unsized.bin", {}, {"550 SIZE not allowed here"}, 3000, kUnixEpochInMacSeconds + 1'600'000'000, 3000},
    };
    for (const auto& c : cases) {
        WriteFile(c.name, 3000);
        const utimbuf times{1'600'000'000, 1'600'000'000};
        ASSERT_EQ(utime((server.root() / c.name).c_str(), &times), 0);
        if (!c.mdtmReply.empty()) server.setReply(std::string("MDTM ") + c.name, c.mdtmReply);
        if (!c.sizeReply.empty()) server.setReply(std::string("SIZE ") + c.name, c.sizeReply);
    }
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::LoggedIn(AccountLogin());
    ASSERT_TRUE(engine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buffer(ftp_test::kTransferBufferSize);
        std::string contents;
        int64_t reportedDate = 0;
        int64_t reportedTotal = 0;
        const DomainError result = ftp_test::Drive([&] {
            // As the transfer engine calls it: the listed size every call.
            int64_t count = int64_t(buffer.size());
            int64_t total = c.listed;
            int64_t date = 0;
            bool activity = false;
            const DomainError step = engine->ftp_retrieve(c.name, true, false, buffer.data(), 0, &count, &total,
                                                          &date, &activity, false);
            if (date != 0) reportedDate = date;
            if (total > 0) reportedTotal = total;
            if (count > 0) contents.append(buffer.data(), size_t(count));
            return step;
        });
        EXPECT_FALSE(result) << engine->ftp_server_message();
        EXPECT_EQ(contents.size(), 3000u);
        EXPECT_EQ(reportedDate, c.date);
        EXPECT_EQ(reportedTotal, c.total);
        EXPECT_EQ(engine->RepliesOutstanding(), 0);
    }
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
}

// A server that drops the connection on the date question leaves the size
// question sent with it unanswered: the download ends with the loss.
TEST_F(MisbehavingServer, ConnectionDroppedOnTheDateQuestionEndsTheDownload)
{
    WriteFile("gone.bin", 100);
    server.dropOn("MDTM");
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::LoggedIn(AccountLogin());
    ASSERT_TRUE(engine);
    std::string contents;
    const DomainError result = ftp_test::DownloadToString(*engine, "gone.bin", &contents);
    EXPECT_TRUE(result);
    EXPECT_TRUE(contents.empty());
}

// After an upload the follow-up commands of known form go out together.
// When the remembered date form is refused for one file, the fact command
// sent behind it is answered first: that reply is not taken for the next
// form's, so the date is not reported as set, and the facts are asked
// again once every form has been tried.
TEST_F(MisbehavingServer, RefusedDateFormAfterFollowUpsSentTogether)
{
    const int64_t firstDate = kUnixEpochInMacSeconds + 1'600'000'000;
    const int64_t secondDate = kUnixEpochInMacSeconds + 1'500'000'000;
    char stamp[32] = {};
    formatServerTimestamp(secondDate, true, stamp);
    server.setReply(std::string("MFMT ") + stamp + " second.txt", {"550 Not this one"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::LoggedIn(AccountLogin());
    ASSERT_TRUE(engine);
    ftp_test::UploadOptions options;
    options.mode = int32_t(kCodedPermissionsValid | 0640);
    options.date = firstDate;
    const ftp_test::UploadResult first = ftp_test::UploadString(*engine, "first.txt", "one", options);
    ASSERT_FALSE(first.error) << engine->ftp_server_message();
    EXPECT_EQ(first.date, firstDate);

    options.date = secondDate;
    const ftp_test::UploadResult second = ftp_test::UploadString(*engine, "second.txt", "two", options);
    ASSERT_FALSE(second.error) << engine->ftp_server_message();
    EXPECT_EQ(uint32_t(second.permissions), kCodedPermissionsValid | 0640);
    EXPECT_NE(second.date, secondDate);
    struct stat facts {};
    ASSERT_EQ(stat((server.root() / "second.txt").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0640u);
    EXPECT_NE(int64_t(facts.st_mtime), 1'500'000'000);
    EXPECT_EQ(engine->RepliesOutstanding(), 0);
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));

    std::vector<std::string> afterStore;
    bool stored = false;
    for (const std::string& line : server.commands()) {
        if (line == "STOR second.txt") stored = true;
        if (stored && line.find("second.txt") != std::string::npos) afterStore.push_back(line);
    }
    ASSERT_GE(afterStore.size(), 5u);
    EXPECT_EQ(afterStore[1], "SITE CHMOD 640 second.txt");
    EXPECT_EQ(afterStore[2], std::string("MFMT ") + stamp + " second.txt");
    EXPECT_EQ(afterStore.back(), "MLST second.txt");
}

// The passive-mode command goes out with "MDTM" and "SIZE" when the listing
// says there is something to fetch; its reply is still read as its own:
// a download with nothing left reads it and opens no data connection, a
// refused "EPSV" falls back to "PASV", and a refused "PASV" is the
// download's failure when no other mode is to be tried.
TEST_F(MisbehavingServer, PassiveCommandSentWithTheDateAndSize)
{
    const struct {
        const char* name;
        const char* command;  // the command refused, or none
        const char* refusal;
        bool epsv;
        int64_t restartOffset;
        size_t received;
        DomainError error;
    } cases[] = {
        {"fetched.bin", nullptr, nullptr, false, 1000, 0, {}},
        {"epsv.bin", "EPSV", "500 EPSV not understood", true, 0, 3000, {}},
        {"pasv.bin", "PASV", "425 Can't open passive connection", false, 0, 0, ftp_errors::kUnexpectedReply},
    };
    WriteFile("fetched.bin", 1000);
    WriteFile("epsv.bin", 3000);
    WriteFile("pasv.bin", 3000);
    UseDataConnectionMagic.Set(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer scripted;
        scripted.setAccount(kUser, kPassword);
        std::filesystem::copy_file(server.root() / c.name, scripted.root() / c.name);
        if (c.command) scripted.setReply(c.command, {c.refusal});
        ASSERT_TRUE(scripted.start());
        PreferEpsv.Set(c.epsv);
        ftp_test::Login login = AccountLogin();
        login.port = scripted.port();
        auto engine = ftp_test::LoggedIn(login);
        PreferEpsv.Set(false);
        ASSERT_TRUE(engine);
        std::vector<char> buffer(ftp_test::kTransferBufferSize);
        std::string contents;
        const DomainError result = ftp_test::Drive([&] {
            int64_t count = int64_t(buffer.size());
            int64_t total = 3000;  // the listing's size
            int64_t date = 0;
            bool activity = false;
            const DomainError step = engine->ftp_retrieve(c.name, true, false, buffer.data(), c.restartOffset,
                                                          &count, &total, &date, &activity, false);
            if (count > 0) contents.append(buffer.data(), size_t(count));
            return step;
        });
        EXPECT_EQ(result, c.error) << engine->ftp_server_message();
        EXPECT_EQ(contents.size(), c.received);
        if (c.error) {
            EXPECT_THAT(engine->ftp_server_message(), HasSubstr(c.refusal + 4));
        }
        EXPECT_EQ(engine->RepliesOutstanding(), 0);
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
        const std::vector<std::string> commands = scripted.commands();
        const bool retrieved = std::find(commands.begin(), commands.end(), std::string("RETR ") + c.name) != commands.end();
        EXPECT_EQ(retrieved, c.received > 0);
    }
    UseDataConnectionMagic.Set(true);
}

}  // namespace
