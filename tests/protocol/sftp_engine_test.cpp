#include "gateway_settings.h"
#include "sftp_session.h"

#include "peers/dante_server.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "protocol/sftp/ssh_command.h"
#include "support/memory_proxy_keychain.h"
#include "support/scoped_preference.h"
#include "support/test_home.h"
#include "transport/askpass_children.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cerrno>
#include <csignal>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using sftp_test::RandomBytes;
using sftp_test::SFTPSession;

namespace {

std::string Sha256(const fs::path& file)
{
    return test_support::RunCommand("sha256sum '" + file.string() + "' | cut -d' ' -f1").output;
}

std::string Sha256OfBytes(const std::string& bytes)
{
    const fs::path scratch = test_support::MakeScratchFolder("digest") / "bytes";
    test_support::WriteFile(scratch, bytes);
    return Sha256(scratch);
}

// Every operation against one server; the fixture says how to reach it.
class SFTPOperations : public ::testing::Test {
protected:
    // The server's folder for this test, and a session connected to it.
    virtual void Connect(SFTPSession& session) = 0;
    fs::path root;

    void RunEveryOperation()
    {
        const std::string big = RandomBytes(1'000'000 + 123, 1);
        test_support::WriteFile(root / "big.bin", big);
        test_support::WriteFile(root / "report.txt", "a report");
        test_support::WriteFile(root / "report 1.txt", "another");
        test_support::WriteFile(root / "empty", "");
        fs::create_directory(root / "sub");

        SFTPSession session;
        Connect(session);
        if (HasFatalFailure())
            return;
        SFTP& sftp = session.engine;
        char folder[4096];
        ASSERT_FALSE(sftp.ftp_pwd(folder, sizeof folder));
        EXPECT_EQ(fs::path(folder), fs::canonical(root));

        // Listing: kinds, sizes, permissions with the valid mark.
        std::vector<CodedFFname> entries;
        ASSERT_FALSE(session.Run([&] { return sftp.ListEntries(&entries); }));
        std::map<std::string, CodedFFname> byName;
        for (const auto& entry : entries)
            byName[entry.name] = entry;
        ASSERT_EQ(byName.size(), 5u);
        EXPECT_EQ(byName["sub"].code, FOLDER_FF_CODE);
        EXPECT_EQ(byName["sub"].size, -1);
        EXPECT_EQ(byName["big.bin"].code, DOC_FF_CODE);
        EXPECT_EQ(byName["big.bin"].size, int64_t(big.size()));
        EXPECT_TRUE(byName["big.bin"].HasValidPermissions());
        EXPECT_NE(byName["big.bin"].ldate, 0);
        // The protocol interface's listing gives the same entries.
        CodedFFnameList listed;
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_list(&listed); }));
        EXPECT_EQ(listed.Count(), int(entries.size()));

        // Folders: change, refuse a file or a missing name, go back up.
        EXPECT_EQ(session.Run([&] { return sftp.ftp_cwd("big.bin"); }), SFTP_NOT_A_FOLDER_ERR);
        EXPECT_EQ(session.Run([&] { return sftp.ftp_cwd("missing"); }), SFTP_NO_SUCH_FILE_ERR);
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_cwd("sub"); }));
        sftp.ftp_pwd(folder, sizeof folder);
        EXPECT_EQ(fs::path(folder), fs::canonical(root / "sub"));
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_cdup(); }));

        // Make, refuse, rename and remove folders; delete files.
        int32_t permissions = 0;
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_mkdir("made", &permissions); }));
        EXPECT_TRUE(fs::is_directory(root / "made"));
        EXPECT_EQ(uint32_t(permissions) & 0xFFFFF000u, 0xFFFFF000u);
        EXPECT_EQ(session.Run([&] { return sftp.ftp_mkdir("made", &permissions); }), SFTP_FOLDER_EXISTS_ERR);
        EXPECT_EQ(session.Run([&] { return sftp.ftp_mkdir("empty", &permissions); }), SFTP_FILE_EXISTS_ERR);
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_rename("made", "renamed"); }));
        EXPECT_TRUE(fs::is_directory(root / "renamed"));
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_rmdir("renamed"); }));
        EXPECT_FALSE(fs::exists(root / "renamed"));
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_delete("empty"); }));
        EXPECT_FALSE(fs::exists(root / "empty"));
        EXPECT_EQ(session.Run([&] { return sftp.ftp_delete("empty"); }), SFTP_NO_SUCH_FILE_ERR);

        // Permissions and dates.
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_chmod("report.txt", int32_t(0xFFFFF000u | 0640)); }));
        EXPECT_EQ(fs::status(root / "report.txt").permissions(), fs::perms(0640));
        const int64_t date = int64_t(2082844800) + 1'000'000'000;
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_set_modtime("report.txt", date); }));
        int64_t size = 0, readDate = 0;
        ASSERT_FALSE(session.Run([&] { return sftp.ftp_info("report.txt", &size, &readDate); }));
        EXPECT_EQ(size, 8);
        EXPECT_EQ(readDate, date);

        // Downloads: whole, resumed, empty, a folder.
        std::string downloaded;
        int64_t reported = 0;
        ASSERT_FALSE(session.Download("big.bin", &downloaded, 0, &reported));
        EXPECT_EQ(reported, int64_t(big.size()));
        EXPECT_EQ(Sha256OfBytes(downloaded), Sha256(root / "big.bin"));
        std::string tail;
        ASSERT_FALSE(session.Download("big.bin", &tail, 65536));
        EXPECT_TRUE(tail == big.substr(65536));
        std::string nothing;
        EXPECT_FALSE(session.Download("report 1.txt", &nothing, 6));
        EXPECT_EQ(nothing, "r");
        EXPECT_EQ(session.Download("missing", &nothing), SFTP_NO_SUCH_FILE_ERR);

        // Uploads: whole, resumed from the server's size, unique names.
        const std::string upload = RandomBytes(700'001, 2);
        ASSERT_FALSE(session.Upload("up.bin", upload));
        EXPECT_EQ(Sha256(root / "up.bin"), Sha256OfBytes(upload));
        test_support::WriteFile(root / "part.bin", upload.substr(0, 5000));
        int64_t resumedAt = 0;
        ASSERT_FALSE(session.Upload("part.bin", upload, false, true, nullptr, 0, &resumedAt));
        EXPECT_EQ(resumedAt, 5000);
        EXPECT_EQ(Sha256(root / "part.bin"), Sha256OfBytes(upload));
        EXPECT_EQ(session.Upload("part.bin", upload, false, true).GetCode(), -30042);
        test_support::WriteFile(root / "longer.bin", upload + "extra");
        ASSERT_FALSE(session.Upload("longer.bin", upload, false, true, nullptr, 0, &resumedAt));
        EXPECT_EQ(resumedAt, 0);
        EXPECT_EQ(Sha256(root / "longer.bin"), Sha256OfBytes(upload));
        std::string storedName;
        ASSERT_FALSE(session.Upload("report.txt", "third", true, false, &storedName));
        EXPECT_EQ(storedName, "report 2.txt");
        EXPECT_EQ(test_support::ReadFile(root / "report 2.txt"), "third");
        ASSERT_FALSE(session.Upload("notes", "n", true, false, &storedName, int32_t(0xFFFFF000u | 0100640)));
        EXPECT_EQ(storedName, "notes");
        EXPECT_EQ(fs::status(root / "notes").permissions(), fs::perms(0640));
        EXPECT_EQ(session.Upload("sub", "x"), SFTP_FOLDER_EXISTS_ERR);

        EXPECT_FALSE(sftp.ftp_quit());
        EXPECT_FALSE(sftp.ftp_connected());
    }
};

class SFTPOperationsOnSftpServer : public SFTPOperations {
protected:
    void Connect(SFTPSession& session) override
    {
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        ASSERT_EQ(session.Open(test_peers::SftpServerCommand(root)), DomainError());
    }
};

TEST_F(SFTPOperationsOnSftpServer, EveryOperationWorks)
{
    root = test_support::MakeScratchFolder("sftp-server");
    RunEveryOperation();
}

// Files around the READ and WRITE size, whole and resumed, come down
// byte for byte with their sizes, whatever the first READs sent with the
// size request find, and go up byte for byte.
TEST(SFTPTransfers, EverySizeAroundTheBlockArrivesWholeBothWays)
{
    ASSERT_TRUE(test_peers::SftpServerInstalled());
    const fs::path root = test_support::MakeScratchFolder("sftp-sizes");
    const size_t block = 32768;
    const size_t sizes[] = {0, 1, 4096, block - 1, block, block + 1, 2 * block, 2 * block + 1, 5 * block + 77};
    for (size_t size : sizes)
        test_support::WriteFile(root / std::to_string(size), RandomBytes(size, unsigned(size) + 3));
    SFTPSession session;
    ASSERT_EQ(session.Open(test_peers::SftpServerCommand(root)), DomainError());
    for (size_t size : sizes) {
        const std::string name = std::to_string(size);
        const std::string original = test_support::ReadFile(root / name);
        for (size_t resume : {size_t(0), size / 2, size}) {
            SCOPED_TRACE(name + " from " + std::to_string(resume));
            std::string downloaded;
            int64_t reported = -1;
            ASSERT_FALSE(session.Download(name, &downloaded, int64_t(resume), &reported));
            EXPECT_EQ(reported, int64_t(size));
            EXPECT_TRUE(downloaded == original.substr(resume));
        }
    }
    // Uploads of the same sizes, with and without permissions to set (the
    // FSTAT and CLOSE then wait for them), are the files byte for byte.
    for (size_t size : sizes) {
        for (int32_t permissions : {0, int32_t(0xFFFFF000u | 0100600)}) {
            const std::string name = "up-" + std::to_string(size) + "-" + std::to_string(permissions != 0);
            SCOPED_TRACE(name);
            const std::string original = RandomBytes(size, unsigned(size) + 11);
            std::string stored;
            ASSERT_FALSE(session.Upload(name, original, false, false, &stored, permissions));
            EXPECT_EQ(stored, name);
            EXPECT_TRUE(test_support::ReadFile(root / name) == original);
            if (permissions != 0) {
                EXPECT_EQ(fs::status(root / name).permissions(), fs::perms(0600));
            }
        }
    }
    // The connection stays in step: an operation after them all works.
    int64_t size = 0, date = 0;
    EXPECT_FALSE(session.Run([&] { return session.engine.ftp_info("1", &size, &date); }));
    EXPECT_EQ(size, 1);
}

// A folder the server lists in many batches (further READDIRs go out
// while a batch is read) comes whole, each entry once, as entries and as
// text, and the connection stays in step.
TEST(SFTPListings, EveryEntryOfManyBatchesArrivesOnce)
{
    ASSERT_TRUE(test_peers::SftpServerInstalled());
    const fs::path root = test_support::MakeScratchFolder("sftp-many");
    const int count = 1234;
    for (int i = 0; i < count; ++i)
        test_support::WriteFile(root / ("entry-" + std::to_string(i)), std::string(size_t(i % 7), 'e'));
    SFTPSession session;
    ASSERT_EQ(session.Open(test_peers::SftpServerCommand(root)), DomainError());
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<CodedFFname> entries;
        ASSERT_FALSE(session.Run([&] { return session.engine.ListEntries(&entries); }));
        std::map<std::string, int64_t> sizes;
        for (const auto& entry : entries)
            EXPECT_TRUE(sizes.emplace(entry.name, entry.size).second) << entry.name;
        ASSERT_EQ(sizes.size(), size_t(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(sizes["entry-" + std::to_string(i)], i % 7);
    }
    std::string text;
    ASSERT_FALSE(session.Run([&] {
        char* batch = nullptr;
        const DomainError result = session.engine.ftp_verbose_list(nullptr, &batch);
        if (batch) {
            text += batch;
            free(batch);
        }
        return result;
    }));
    int lines = 0;
    for (int i = 0; i < count; ++i)
        lines += text.find(" entry-" + std::to_string(i) + "\n") != std::string::npos;
    EXPECT_EQ(lines, count);
    int64_t size = 0, date = 0;
    EXPECT_FALSE(session.Run([&] { return session.engine.ftp_info("entry-6", &size, &date); }));
    EXPECT_EQ(size, 6);
}

class SFTPOperationsOverSSH : public SFTPOperations {
protected:
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    void Connect(SFTPSession& session) override
    {
        ASSERT_TRUE(server.start());
        std::vector<std::string> command = {"/usr/bin/ssh"};
        for (const auto& option : server.clientOptions())
            command.push_back(option);
        auto standard = sftp::SSHArguments(server.login(), server.host(), server.port(), nullptr);
        command.insert(command.end(), standard.begin() + 1, standard.end());
        ASSERT_EQ(session.Open(command, server.login(), server.host(), server.port()), DomainError())
            << session.engine.ftp_server_message();
    }
};

TEST_F(SFTPOperationsOverSSH, EveryOperationWorks)
{
    root = server.userRoot();
    RunEveryOperation();
}

TEST(SFTPConnection, RefusalsNeedNoChild)
{
    SFTPSession session;
    char password[100] = {};
    EXPECT_EQ(session.engine.ftp_open("-oProxyCommand=x", 22, "user", password, 3, false, false),
              DomainError::FromErrno(EINVAL));
    EXPECT_EQ(session.engine.ftp_child_pid(), -1);
    EXPECT_EQ(session.engine.ftp_abort(), SFTP_NOT_CONNECTED_ERR);
    EXPECT_FALSE(session.engine.ftp_connected());
    EXPECT_EQ(session.engine.ftp_bytes_unsent(), 0);
    EXPECT_EQ(session.engine.ftp_cmd("NOOP", nullptr), SFTP_FTP_ONLY_ERR);
    EXPECT_TRUE(session.engine.ftp_unix_paths());
    EXPECT_TRUE(session.engine.ftp_data_protected());
}

TEST(SFTPConnection, RetriesAreCountedDownToZero)
{
    SFTPSession session;
    session.engine.SetRetryCount(1);
    EXPECT_TRUE(session.engine.ftp_schedule_retry());
    EXPECT_FALSE(session.engine.ftp_schedule_retry());
    EXPECT_EQ(session.engine.RetriesLeft(), 0);
    // The scheduled reconnect waits for its tick.
    char password[100] = {};
    EXPECT_TRUE(session.engine.ftp_open("127.0.0.1", 22, "user", password, 3, false, false).IsInProgress());
    EXPECT_EQ(session.engine.ftp_child_pid(), -1);
}

TEST(SFTPConnection, SSHRefusalBecomesTheServerMessage)
{
    SFTPSession session;
    // ssh that cannot log in: no key, no agent, and never a prompt.
    const DomainError result = session.Open({"/usr/bin/ssh", "-oBatchMode=yes", "-oStrictHostKeyChecking=yes",
                                             "-oUserKnownHostsFile=/dev/null", "-p", "1", "-s", "--",
                                             "nobody@127.0.0.1", "sftp"});
    EXPECT_EQ(result, SFTP_CONNECTION_LOST_ERR);
    EXPECT_NE(session.engine.ftp_server_message().find("refused"), std::string::npos)
        << session.engine.ftp_server_message();
}

// True once pid is gone and reaped, within 5 seconds; the main loop runs
// meanwhile, so that the child-exit watch reaps it. This program blocks the
// quit signals as the program does (program_signal_mask.cpp), so a child
// that kept that mask would never end by the engine's SIGTERM.
bool ProcessEnds(pid_t pid)
{
    return platform::RunLoop::Main().runUntil([pid] { return kill(pid, 0) != 0 && errno == ESRCH; },
                                              std::chrono::seconds(5));
}

// Runs the main loop until `done`, checking it every 10 ms as well: a
// server's process list changes without waking the loop.
bool RunUntilChecked(const std::function<bool()>& done)
{
    platform::RunLoop& loop = platform::RunLoop::Main();
    const auto check = loop.addTimer(std::chrono::milliseconds(10), std::chrono::milliseconds(10), [] {});
    const bool result = loop.runUntil(done, std::chrono::seconds(10));
    loop.cancelTimer(check);
    return result;
}

// ssh as the engine runs it, against any port: it never asks anything and
// never stops at a host key.
DomainError StartSSH(SFTPSession& session, uint16_t port, std::vector<std::string> options = {})
{
    options.insert(options.end(),
                   {"-oBatchMode=yes", "-oStrictHostKeyChecking=no", "-oUserKnownHostsFile=/dev/null"});
    session.engine.SetSSHOptions(options);
    session.engine.SetRetryCount(0);
    char password[100] = {};
    return session.engine.ftp_open("127.0.0.1", port, "tester", password, 3, false, false);
}

// An FTP server's port never answers INIT: the connection fails within the
// stall limit with its own error (the program's words are no server
// message), and ssh is ended. sshd's port still connects.
TEST(SFTPConnection, TheFirstAnswerIsAwaitedWithinTheStallLimit)
{
    test_peers::VsftpdServer ftp({.anonymous = true});
    ASSERT_TRUE(ftp.start());
    {
        test_support::ScopedPreference<unsigned int> limit(StallTimeout, 1);
        SFTPSession session;
        DomainError result = StartSSH(session, ftp.port());
        ASSERT_TRUE(result.IsInProgress()) << result.GetCode();
        const pid_t ssh = session.engine.ftp_child_pid();
        result = session.Run([&] { return StartSSH(session, ftp.port()); });
        EXPECT_EQ(result, SFTP_NO_SSH_ANSWER_ERR);
        EXPECT_EQ(session.engine.ftp_server_message().find("does not answer as an SSH server"), std::string::npos)
            << session.engine.ftp_server_message();
        EXPECT_FALSE(session.engine.ftp_connected());
        EXPECT_TRUE(ProcessEnds(ssh));
    }
    test_peers::SshdServer sshd{test_peers::SshdOptions{.currentUser = true}};
    ASSERT_TRUE(sshd.start());
    test_support::ScopedPreference<unsigned int> limit(StallTimeout, 10);
    SFTPSession session;
    session.engine.SetSSHOptions(sshd.clientOptions());
    session.engine.SetRetryCount(0);
    char password[100] = {};
    EXPECT_EQ(session.Run([&] {
        return session.engine.ftp_open(sshd.host(), sshd.port(), sshd.login().c_str(), password, 3, false, false);
    }),
              DomainError())
        << session.engine.ftp_server_message();
    EXPECT_TRUE(session.engine.ftp_connected());
}

// Stop (abort), Disconnect (quit) and the end of the engine (its window
// closed) while ssh waits for a greeting that never comes end the child at
// once, each time.
TEST(SFTPConnection, StopAndDisconnectEndSSHWaitingForTheServer)
{
    test_peers::VsftpdServer ftp({.anonymous = true});
    ASSERT_TRUE(ftp.start());
    for (const char* way : {"stop", "disconnect", "engine deleted", "stop", "disconnect", "engine deleted"}) {
        SCOPED_TRACE(way);
        auto session = std::make_unique<SFTPSession>();
        ASSERT_TRUE(StartSSH(*session, ftp.port()).IsInProgress());
        const pid_t ssh = session->engine.ftp_child_pid();
        ASSERT_GT(ssh, 0);
        // ssh has reached the server: vsftpd runs a session for it.
        ASSERT_TRUE(RunUntilChecked([&] { return ftp.processes().size() > 1; }));
        if (std::string(way) == "stop") {
            EXPECT_EQ(session->engine.ftp_abort(), SFTP_NOT_CONNECTED_ERR);
            EXPECT_FALSE(session->engine.ftp_connected());
        } else if (std::string(way) == "disconnect") {
            EXPECT_EQ(session->engine.ftp_quit(), DomainError());
            EXPECT_FALSE(session->engine.ftp_connected());
        } else {
            session.reset();
        }
        EXPECT_TRUE(ProcessEnds(ssh));
        // vsftpd's session for it ends with it.
        EXPECT_TRUE(RunUntilChecked([&] { return ftp.processes().size() == 1; }));
    }
}

// While ssh asks the user something the server is not waited for: the
// limit counts from the prompt's answer.
TEST(SFTPConnection, TheFirstAnswersClockStandsStillWhileSSHAsksTheUser)
{
    test_support::ScopedPreference<unsigned int> limit(StallTimeout, 1);
    constexpr uint32_t kLimitTicks = platform::kTicksPerSecond;
    SFTPSession session;
    // A child that never answers.
    session.engine.SetChildCommand({"/bin/sleep", "60"});
    char password[100] = {};
    const auto open = [&] { return session.engine.ftp_open("127.0.0.1", 22, "tester", password, 3, false, false); };
    ASSERT_TRUE(open().IsInProgress());
    const pid_t child = session.engine.ftp_child_pid();
    transport::AskpassPromptOpened(child);
    const uint32_t asked = platform::TickCount();
    while (platform::TickCount() - asked <= 2 * kLimitTicks) {
        ASSERT_TRUE(session.WaitForWake());
        const DomainError result = open();
        ASSERT_TRUE(result.IsInProgress()) << "failed while the user was asked: " << result.GetCode();
    }
    transport::AskpassPromptClosed(child);
    const uint32_t answered = platform::TickCount();
    EXPECT_EQ(session.Run(open), SFTP_NO_SSH_ANSWER_ERR);
    EXPECT_GE(platform::TickCount() - answered, kLimitTicks);
    EXPECT_TRUE(ProcessEnds(child));
}

// ssh run by the engine itself, with the connector as its proxy command.
class SFTPThroughSOCKS : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test program is not beside the connector: name the build's helper folder.
        setenv("LUDRA_HELPER_DIR", LUDRA_HELPER_TEST_DIR, 0);
        test_support::MemoryProxyKeychain::Install();
        ASSERT_TRUE(server.start());
        test_support::WriteFile(server.userRoot() / "listed.txt", "x");
    }
    void TearDown() override { protocol_test::ResetGatewaySettings(); }
    void UseGateway(const test_peers::DanteServer& gateway, uint16_t version, const std::string& user,
                    const std::string& password)
    {
        UseSocksGateway.Set(true);
        SocksGateway.Set(gateway.host());
        SocksGatewayPort.Set(gateway.port());
        SocksVersion.Set(version);
        ProxyUsername.Set(user);
        ProxyPassword.Set(password);
    }
    DomainError Open(SFTPSession& session)
    {
        session.engine.SetSSHOptions(server.clientOptions());
        session.engine.SetRetryCount(0);
        char password[100] = {};
        return session.Run([&] {
            return session.engine.ftp_open(server.host(), server.port(), server.login().c_str(), password, 3, false,
                                           false);
        });
    }

    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
};

TEST_F(SFTPThroughSOCKS, ListsAFolder)
{
    struct Case {
        const char* name;
        uint16_t version;
        bool withPassword;
    };
    const Case cases[] = {{"SOCKS 5", 0x500, false}, {"SOCKS 5 with a password", 0x500, true}, {"SOCKS 4", 0x400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_peers::DanteServer gateway(test_peers::DanteOptions{c.withPassword});
        ASSERT_TRUE(gateway.start());
        UseGateway(gateway, c.version, c.withPassword ? gateway.account().name : "",
                   c.withPassword ? gateway.account().password : "");
        SFTPSession session;
        ASSERT_EQ(Open(session), DomainError()) << session.engine.ftp_server_message();
        EXPECT_TRUE(session.engine.ViaSOCKSGateway());
        std::vector<CodedFFname> entries;
        ASSERT_FALSE(session.Run([&] { return session.engine.ListEntries(&entries); }));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].name, "listed.txt");
        EXPECT_FALSE(session.Run([&] { return session.engine.ftp_quit(); }));
    }
}

TEST_F(SFTPThroughSOCKS, WrongGatewayPasswordIsACleanError)
{
    test_peers::DanteServer gateway(test_peers::DanteOptions{true});
    ASSERT_TRUE(gateway.start());
    UseGateway(gateway, 0x500, gateway.account().name, "not the password");
    SFTPSession session;
    EXPECT_EQ(Open(session), SFTP_CONNECTION_LOST_ERR);
    const std::string message = session.engine.ftp_server_message();
    EXPECT_NE(message.find("refused the user name and password"), std::string::npos) << message;
    EXPECT_EQ(message.find("not the password"), std::string::npos);
    EXPECT_EQ(session.engine.ftp_open_failure_text(server.host()),
              "An SFTP connection to \"" + std::string(server.host()) + "\" (by way of SOCKS gateway \"" +
                  gateway.host() + "\") could not be opened");
}

TEST_F(SFTPThroughSOCKS, HostsReachedDirectlySkipTheGateway)
{
    test_peers::DanteServer gateway;
    ASSERT_TRUE(gateway.start());
    UseGateway(gateway, 0x500, "", "");
    // The host itself, or a domain entry: a leading dot matches the end of
    // the name, as for FTP.
    for (const std::string& entry : {std::string(server.host()), std::string(".0.0.1")}) {
        SCOPED_TRACE(entry);
        DontProxyList.Set("other.example.net, " + entry);
        SFTPSession session;
        const DomainError result = Open(session);
        DontProxyList.Set("");
        ASSERT_EQ(result, DomainError()) << session.engine.ftp_server_message();
        EXPECT_FALSE(session.engine.ViaSOCKSGateway());
        EXPECT_EQ(session.engine.ftp_open_failure_text("h"), "SFTP connection to \"h\" could not be opened");
        EXPECT_FALSE(session.Run([&] { return session.engine.ftp_quit(); }));
    }
}

}  // namespace
