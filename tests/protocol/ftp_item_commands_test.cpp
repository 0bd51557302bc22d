// The item commands against proftpd and vsftpd, checked on the server's
// files, and the replies real servers do not give on demand from the
// scripted server.
#include "ftp_engine_driver.h"

#include "peers/proftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using test_peers::FtpPeerServer;
using test_peers::FtpSecurity;
using test_peers::FtpServerOptions;
namespace fs = std::filesystem;

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kUnixEpochInMacSeconds = 2082844800;

// Switches anonymous logins off and the local account on, so the two server-wide checks and the
// folder test run as the account whose files lie under userRoot().
FtpServerOptions AccountOnly()
{
    FtpServerOptions options;
    options.anonymous = false;
    options.localUser = true;
    return options;
}

// Logs in and runs the item commands as one ordered script. CheckOn works on data.bin and the
// folder made, and later steps rely on what earlier ones left behind, so they cannot be reordered
// or run alone. The scripted fixture below derives from this class to reuse SetUp and LogIn.
class ItemCommands : public ::testing::Test {
protected:
    void SetUp() override { test_support::InstallHeadlessServices(); }

    // A DomainError tests true when it holds an error. A failed login is recorded with EXPECT,
    // because ASSERT cannot be used in a function that returns a value, and null is returned;
    // callers have to check the pointer with ASSERT_TRUE before they use it.
    static std::unique_ptr<FTP> LogIn(uint16_t port, const std::string& user, const std::string& password)
    {
        auto engine = ftp_test::MakeEngine();
        ftp_test::Login login;
        login.port = port;
        login.user = user;
        login.password = password;
        const DomainError result = ftp_test::LogIn(*engine, login);
        EXPECT_FALSE(result) << engine->ftp_server_message();
        return result ? nullptr : std::move(engine);
    }

    // Everything on one server, checked with stat on its files.
    // The fixture file, made before the server starts so that it is the
    // account's.
    static void PutFile(const FtpPeerServer& server)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // it, so the 1234 bytes are in the file before the caller starts the server.
        std::ofstream(server.userRoot() / "data.bin") << std::string(1234, 'x');
    }

    // Needs a started server that already holds data.bin. A failed ASSERT leaves only this
    // function, not the test that called it, so the tests call it as their last step.
    static void CheckOn(FtpPeerServer& server)
    {
        SCOPED_TRACE(server.name());
        const fs::path root = server.userRoot();
        auto engine = LogIn(server.port(), server.account().name, server.account().password);
        ASSERT_TRUE(engine);
        FTP& ftp = *engine;
        using ftp_test::Drive;

        // The first argument chooses binary mode. Both modes are tried, and binary has to come
        // last because the mode set last is the one in effect for ftp_size below.
        ASSERT_FALSE(Drive([&] { return ftp.ftp_set_mode(false, false); })) << ftp.ftp_server_message();
        // Some servers give sizes only in binary mode.
        ASSERT_FALSE(Drive([&] { return ftp.ftp_set_mode(true, false); })) << ftp.ftp_server_message();

        // No file has the size -1, so a call that reports success without storing a size is
        // caught.
        int64_t size = -1;
        ASSERT_FALSE(Drive([&] { return ftp.ftp_size("data.bin", &size); })) << ftp.ftp_server_message();
        EXPECT_EQ(size, 1234);
        struct stat facts {};
        ASSERT_EQ(stat((root / "data.bin").c_str(), &facts), 0);
        int64_t date = 0;
        ASSERT_FALSE(Drive([&] { return ftp.ftp_modtime("data.bin", &date); }));
        // The engine counts seconds from 1904 and stat counts from 1970, so the offset is added to
        // what stat gives before the two are compared.
        EXPECT_EQ(date, facts.st_mtime + kUnixEpochInMacSeconds);
        int64_t infoSize = 0;
        int64_t infoDate = 0;
        ASSERT_FALSE(Drive([&] { return ftp.ftp_info("data.bin", &infoSize, &infoDate); }));
        EXPECT_EQ(infoSize, 1234);
        EXPECT_EQ(infoDate, date);
        // A missing file is an unexpected reply when its size is asked, whereas rename and delete
        // below report kNoSuchItem for one.
        EXPECT_EQ(Drive([&] { return ftp.ftp_size("missing.bin", &size); }), ftp_errors::kUnexpectedReply);

        // 2 March 2021 10:20:30 UTC.
        const int64_t unixTime = 1614680430;
        // The offset is added on the way in as well: 1614680430 becomes 3697525230 for the engine,
        // and stat must then give 1614680430 again.
        ASSERT_FALSE(Drive([&] { return ftp.ftp_set_modtime("data.bin", unixTime + kUnixEpochInMacSeconds); }))
            << ftp.ftp_server_message();
        ASSERT_EQ(stat((root / "data.bin").c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mtime, unixTime);

        ASSERT_FALSE(Drive([&] { return ftp.ftp_chmod("data.bin", 0640); })) << ftp.ftp_server_message();
        ASSERT_EQ(stat((root / "data.bin").c_str(), &facts), 0);
        // The mask drops the file type that st_mode also carries: a regular file shows 0100640,
        // which leaves 0640.
        EXPECT_EQ(facts.st_mode & 0777, 0640u);

        // The mode handed back is not compared here; ProftpdTellsANewFoldersPermissions does that
        // for proftpd.
        int32_t mode = -1;
        ASSERT_FALSE(Drive([&] { return ftp.ftp_mkdir("made", &mode); })) << ftp.ftp_server_message();
        EXPECT_TRUE(fs::is_directory(root / "made"));
        // The target lies inside the folder just created, so this covers a move between folders
        // and needs the ftp_mkdir before it.
        ASSERT_FALSE(Drive([&] { return ftp.ftp_rename("data.bin", "made/moved.bin"); }))
            << ftp.ftp_server_message();
        EXPECT_TRUE(fs::exists(root / "made" / "moved.bin"));
        EXPECT_FALSE(fs::exists(root / "data.bin"));
        // The rename has taken data.bin away, so both commands now name an item that does not
        // exist.
        EXPECT_EQ(Drive([&] { return ftp.ftp_rename("data.bin", "again.bin"); }), ftp_errors::kNoSuchItem);
        EXPECT_EQ(Drive([&] { return ftp.ftp_delete("data.bin"); }), ftp_errors::kNoSuchItem);
        // The file goes first, since a directory that still holds something cannot be removed with
        // rmdir.
        ASSERT_FALSE(Drive([&] { return ftp.ftp_delete("made/moved.bin"); })) << ftp.ftp_server_message();
        ASSERT_FALSE(Drive([&] { return ftp.ftp_rmdir("made"); })) << ftp.ftp_server_message();
        EXPECT_FALSE(fs::exists(root / "made"));
        EXPECT_FALSE(Drive([&] { return ftp.ftp_quit(); }));
    }
};

TEST_F(ItemCommands, Proftpd)
{
    test_peers::ProftpdServer server(AccountOnly());
    PutFile(server);
    ASSERT_TRUE(server.start());
    CheckOn(server);
}

TEST_F(ItemCommands, Vsftpd)
{
    test_peers::VsftpdServer server(AccountOnly());
    PutFile(server);
    ASSERT_TRUE(server.start());
    CheckOn(server);
}

TEST_F(ItemCommands, ProftpdTellsANewFoldersPermissions)
{
    test_peers::ProftpdServer server(AccountOnly());
    ASSERT_TRUE(server.start());
    auto engine = LogIn(server.port(), server.account().name, server.account().password);
    ASSERT_TRUE(engine);
    int32_t mode = 0;
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_mkdir("fresh", &mode); }));
    struct stat facts {};
    ASSERT_EQ(stat((server.userRoot() / "fresh").c_str(), &facts), 0);
    EXPECT_EQ(static_cast<uint32_t>(mode) & 0777, facts.st_mode & 0777);
    // A mode the engine knows carries kCodedPermissionsValid together with the permission bits, so
    // the value is at least that flag. The 0 it started with would fail here if nothing had been
    // stored.
    EXPECT_GE(static_cast<uint32_t>(mode), kCodedPermissionsValid);
}

// Tests set their replies or files first and call Start() afterwards; the commands the server
// received can then be counted with Sent.
class ScriptedItemCommands : public ItemCommands {
protected:
    void SetUp() override
    {
        ItemCommands::SetUp();
        server.setAccount("ann", "secret-word");
    }
    // Null stands for a server that did not start as well as for a failed login, so one
    // ASSERT_TRUE in the test covers both.
    std::unique_ptr<FTP> Start()
    {
        if (!server.start()) return nullptr;
        return LogIn(server.port(), "ann", "secret-word");
    }
    // Counts the commands that begin with the prefix, over everything the server has recorded and
    // not just since the last call. The match is tied to position 0, so "MKD " does not count
    // "XMKD d1".
    int Sent(const std::string& prefix) const
    {
        const auto commands = server.commands();
        return static_cast<int>(std::count_if(commands.begin(), commands.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    test_peers::ScriptedFtpServer server;
};

TEST_F(ScriptedItemCommands, SizeRepliesAndEarlyDates)
{
    // The text holds another number, 2019, ahead of the size, so taking the first number after the
    // code would give the wrong answer.
    server.setReply("SIZE", {"213 2019 report: File size is 1234 bytes"});
    // This is the Unix epoch itself, 2082844800 in the engine's count. It is well formed, yet it
    // has to be refused and not reported as the file's date.
    server.setReply("MDTM", {"213 19700101000000"});
    auto engine = Start();
    ASSERT_TRUE(engine);
    int64_t size = 0;
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_size("x", &size); }));
    EXPECT_EQ(size, 1234);
    int64_t date = 1;
    EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_modtime("x", &date); }), ftp_errors::kUnexpectedReply);
}

TEST_F(ScriptedItemCommands, FallbacksAreRememberedForTheConnection)
{
    server.setReply("MKD", {"500 MKD not understood"});
    server.setReply("XMKD", {"257 \"d\" created"});
    server.setReply("TYPE", {"504 Type not supported"});
    server.setReply("MFMT", {"502 no"});
    server.setReply("MDTM", {"550 no"});
    server.setReply("SITE", {"200 ok"});
    server.setReply("MLST", {"500 no"});
    server.setReply("STAT", {"500 no"});
    auto engine = Start();
    ASSERT_TRUE(engine);
    UseTypeImage.Set(false);
    int32_t mode = 0;
    // The first folder sends MKD, is refused and sends XMKD; the second goes straight to XMKD.
    // That makes one MKD and two XMKD.
    for (const char* name : {"d1", "d2"}) ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_mkdir(name, &mode); }));
    EXPECT_EQ(Sent("MKD "), 1);
    EXPECT_EQ(Sent("XMKD "), 2);
    // The one TYPE reply refuses both binary forms, so each is sent once and the call fails.
    EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_set_mode(true, false); }), ftp_errors::kUnexpectedReply);
    EXPECT_EQ(Sent("TYPE L 8"), 1);
    EXPECT_EQ(Sent("TYPE I"), 1);
    // The first round tries MFMT and MDTM, both refused, and ends with SITE UTIME; the second
    // sends SITE UTIME alone. The counts are therefore 1, 1 and 2.
    for (int i = 0; i < 2; ++i) ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_set_modtime("f", 3700000000); }));
    EXPECT_EQ(Sent("MFMT "), 1);
    EXPECT_EQ(Sent("MDTM "), 1);
    EXPECT_EQ(Sent("SITE UTIME "), 2);
    EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_chmod("f", 0755); }), DomainError());
    // The mode travels as octal digits without the leading zero, so 0755 is sent as 755.
    EXPECT_EQ(Sent("SITE CHMOD 755 f"), 1);
}

// pyftpdlib's SITE CHMOD is chmod itself: the mode the file has afterwards
// is the mode that was sent, set-id and sticky bits included.
TEST_F(ScriptedItemCommands, SetIdAndStickyBitsReachTheFile)
{
    const fs::path file = server.root() / "tool";
    std::ofstream(file) << "#!/bin/sh\n";
    auto engine = Start();
    ASSERT_TRUE(engine);
    struct Case {
        int32_t mode;
        const char* sent;
    };
    const Case cases[] = {
        {04775, "SITE CHMOD 4775 tool"},
        {02755, "SITE CHMOD 2755 tool"},
        {01777, "SITE CHMOD 1777 tool"},
        {06711, "SITE CHMOD 6711 tool"},
        {0640, "SITE CHMOD 640 tool"},
    };
    // The cases share one file, so the last one, 0640 after 06711, also shows that the special
    // bits are cleared again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        ASSERT_EQ(ftp_test::Drive([&] { return engine->ftp_chmod("tool", c.mode); }), DomainError())
            << engine->ftp_server_message();
        EXPECT_EQ(Sent(c.sent), 1);
        struct stat facts {};
        ASSERT_EQ(stat(file.c_str(), &facts), 0);
        // The mask is 07777 because 0777 would hide the bits under test: 04775 would look like
        // 0775.
        EXPECT_EQ(facts.st_mode & 07777, uint32_t(c.mode));
    }
}

TEST_F(ScriptedItemCommands, RefusalsAboutAnItem)
{
    // Both refusals have the code 550, so only the text can tell a denied permission from a
    // missing item.
    server.setReply("RNFR", {"550 x: Permission denied"});
    server.setReply("DELE", {"550 x: No such file"});
    auto engine = Start();
    ASSERT_TRUE(engine);
    EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_rename("x", "y"); }), ftp_errors::kPermissionDenied);
    EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_delete("x"); }), ftp_errors::kNoSuchItem);
}

}  // namespace
