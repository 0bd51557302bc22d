#include "peers/loopback.h"
#include "peers/peer_checks.h"
#include "peers/process_tree.h"
#include "peers/vsftpd_server.h"
#include "support/test_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test_peers::VsftpdServer;

namespace {

constexpr const char* kPasswordVariable = "LUDRA_PEER_PASSWORD";

// Lists the root, then downloads argv[2] in binary mode to the local file argv[3].
constexpr const char* kAnonymousDownload = R"(
import ftplib, sys
port, name, local = int(sys.argv[1]), sys.argv[2], sys.argv[3]
ftp = ftplib.FTP()
ftp.connect("127.0.0.1", port, timeout=10)
print(ftp.login())
print("names:", ",".join(sorted(ftp.nlst())))
with open(local, "wb") as out:
    ftp.retrbinary("RETR " + name, out.write)
ftp.quit()
)";

// Logs in as argv[2] with the password from the environment and prints the reply.
constexpr const char* kLogin = R"(
import ftplib, os, sys
ftp = ftplib.FTP()
ftp.connect("127.0.0.1", int(sys.argv[1]), timeout=10)
try:
    print(ftp.login(sys.argv[2], os.environ["LUDRA_PEER_PASSWORD"]))
except ftplib.error_perm as error:
    print(error)
)";

// Logs in as argv[2], prints the working folder and stores the local file argv[3] as argv[4].
constexpr const char* kUpload = R"(
import ftplib, os, sys
port, user, local, remote = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
ftp = ftplib.FTP()
ftp.connect("127.0.0.1", port, timeout=10)
ftp.login(user, os.environ["LUDRA_PEER_PASSWORD"])
print("pwd:", ftp.pwd())
with open(local, "rb") as source:
    ftp.storbinary("STOR " + remote, source)
print("stored")
ftp.quit()
)";

std::string Quoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a python3 ftplib script; the output holds its errors too. A password
// goes through the environment, never on a command line.
test_support::CommandResult RunFtpClient(const char* script, const std::vector<std::string>& arguments,
                                         const std::string& password = "")
{
    fs::path file = test_support::MakeScratchFolder("ftp-client") / "client.py";
    test_support::WriteFile(file, script);
    std::string command = "/usr/bin/python3 " + Quoted(file.string());
    for (const auto& argument : arguments) command += " " + Quoted(argument);
    ::setenv(kPasswordVariable, password.c_str(), 1);
    auto result = test_support::RunCommand(command + " 2>&1");
    ::unsetenv(kPasswordVariable);
    return result;
}

// Bytes that a text-mode transfer or a truncation would change.
std::string BinaryFixture()
{
    std::string bytes;
    for (int round = 0; round < 64; ++round) {
        for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
        bytes += "\r\n\n\r";
    }
    return bytes;
}

// Opens a control connection and logs in anonymously, so that vsftpd has a
// session running; returns the socket, or -1.
int OpenAnonymousSession(std::uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string login = "USER anonymous\r\nPASS guest\r\n";
    std::string replies;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, login.data(), login.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(login.size())) {
        char buffer[512];
        while (replies.find("\r\n230") == std::string::npos && replies.size() < 4096) {
            ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            replies.append(buffer, static_cast<std::size_t>(count));
        }
    }
    if (replies.find("\r\n230") == std::string::npos) {
        ADD_FAILURE() << "no anonymous login; replies: " << replies;
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(VsftpdServer, AnonymousLoginListsAndDownloadsFixture)
{
    VsftpdServer server;
    const std::string fixture = BinaryFixture();
    test_support::WriteFile(server.anonymousRoot() / "fixture.bin", fixture);
    test_support::WriteFile(server.anonymousRoot() / "readme.txt", "hello\n");
    ASSERT_TRUE(server.start());

    fs::path download = test_support::MakeScratchFolder("downloads") / "fixture.bin";
    auto result = RunFtpClient(kAnonymousDownload, {std::to_string(server.port()), "fixture.bin", download.string()});
    ASSERT_EQ(result.status, 0) << result.output << server.logTail();
    EXPECT_THAT(result.output, HasSubstr("230"));
    EXPECT_THAT(result.output, HasSubstr("names: fixture.bin,readme.txt"));
    EXPECT_TRUE(test_support::ReadFile(download) == fixture) << "the downloaded bytes differ from the fixture";
}

TEST(VsftpdServer, LocalUserUploadLandsInUserFolder)
{
    VsftpdServer server({.anonymous = false, .localUser = true});
    // A file put there before the start is the account's to replace.
    test_support::WriteFile(server.userRoot() / "upload.bin", "older contents\n");
    ASSERT_TRUE(server.start());

    const std::string bytes = BinaryFixture();
    fs::path local = test_support::MakeScratchFolder("uploads") / "upload.bin";
    test_support::WriteFile(local, bytes);
    auto result = RunFtpClient(kUpload,
                               {std::to_string(server.port()), server.account().name, local.string(), "upload.bin"},
                               server.account().password);
    ASSERT_EQ(result.status, 0) << result.output << server.logTail();
    // Sessions are not shut in the folder, so the server names it in full.
    EXPECT_THAT(result.output, HasSubstr("pwd: " + server.userRoot().string()));

    fs::path landed = server.userRoot() / "upload.bin";
    EXPECT_TRUE(test_support::ReadFile(landed) == bytes) << "the uploaded bytes differ from the local file";
    struct stat info {};
    ASSERT_EQ(::stat(landed.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, server.account().uid) << "the upload was not written as the test account";
}

TEST(VsftpdServer, LocalLoginNeedsTheTestAccountsPassword)
{
    VsftpdServer server({.anonymous = false, .localUser = true});
    ASSERT_TRUE(server.start());

    struct Case {
        const char* label;
        std::string password;
        const char* reply;
    };
    const Case cases[] = {
        {"right password", server.account().password, "230"},
        {"wrong password", server.account().password + "x", "530"},
        {"empty password", "", "530"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = RunFtpClient(kLogin, {std::to_string(server.port()), server.account().name}, c.password);
        EXPECT_THAT(result.output, HasSubstr(c.reply)) << server.logTail();
    }
}

// Anonymous and local logins over each kind of TLS, through a client that
// resumes the TLS session on data connections as vsftpd demands here.
TEST(VsftpdServer, TlsVariantsServeAnonymousAndLocalLogins)
{
    for (auto security : {test_peers::FtpSecurity::explicitTls, test_peers::FtpSecurity::implicitTls}) {
        SCOPED_TRACE(security == test_peers::FtpSecurity::explicitTls ? "explicit TLS" : "implicit TLS");
        VsftpdServer server({.anonymous = true, .localUser = true, .security = security});
        test_peers::ExpectServesAnonymousAndLocalLogins(server);
        EXPECT_FALSE(server.certificate().der().empty());
    }
}

TEST(VsftpdServer, TlsDataConnectionMustResumeTheSession)
{
    VsftpdServer server({.anonymous = true, .localUser = false, .security = test_peers::FtpSecurity::explicitTls});
    test_peers::ExpectTlsDataNeedsSessionReuse(server);
}

TEST(VsftpdServer, StopClosesPortAndEndsSessions)
{
    VsftpdServer server;
    ASSERT_TRUE(server.start());
    int session = OpenAnonymousSession(server.port());
    ASSERT_GE(session, 0);

    // The listener, and the session's own processes.
    EXPECT_GE(server.processes().size(), 2u);
    test_peers::ExpectStopLeavesNothingRunning(server);
    ::close(session);
}

}  // namespace
