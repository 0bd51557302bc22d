/*
 * Drives ScriptedFtpServer with real clients and checks both what they receive and what the server
 * logged. A raw socket client shows reply lines exactly as sent, curl covers ordinary downloads
 * and uploads, and an ftplib client walks through the login steps of each proxy type. The Python
 * clients are held as strings and run by RunPython(), which passes their parameters on the command
 * line. The proxy test keeps one backend running while a new proxy is started in front of it for
 * each case.
 */
#include "peers/curl_client.h"
#include "peers/peer_checks.h"
#include "peers/run_tool.h"
#include "peers/scripted_ftp_server.h"
#include "support/test_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test_peers::FtpProxyType;
using test_peers::ScriptedFtpServer;

namespace {

// Sends each [command, expected reply code] of the steps file in turn and
// prints "ok" or the first surprise; then, with a name, downloads it in
// passive mode and prints its contents.
constexpr const char* kStepsClient = R"(
import ftplib, json, sys
port, steps = int(sys.argv[1]), json.load(open(sys.argv[2]))
ftp = ftplib.FTP()
print(ftp.connect("127.0.0.1", port, timeout=10).split(" ")[0])
for command, code in steps:
    try:
        reply = ftp.sendcmd(command)
    except ftplib.Error as error:
        reply = str(error)
    if not reply.startswith(code):
        print("after", command.split(" ")[0], "expected", code, "got", reply)
        sys.exit(1)
if len(sys.argv) > 3:
    chunks = []
    ftp.retrbinary("RETR " + sys.argv[3], chunks.append)
    print(b"".join(chunks).decode())
print("ok")
)";

// Prints every line the server sends for the raw commands, until it closes.
constexpr const char* kRawClient = R"(
import socket, sys, time
sock = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
for command in sys.argv[2:]:
    time.sleep(0.2)
    sock.sendall((command + "\r\n").encode())
data = b""
try:
    while True:
        chunk = sock.recv(4096)
        if not chunk:
            break
        data += chunk
except socket.timeout:
    data += b"(still open)\r\n"
print(data.decode().replace("\r\n", "|"))
)";

test_peers::ToolResult RunPython(const char* script, std::vector<std::string> arguments)
{
    fs::path file = test_support::MakeScratchFolder("client") / "client.py";
    test_support::WriteFile(file, script);
    // The interpreter and the script path go in front, so the caller's first argument is
    // sys.argv[1] in the script.
    arguments.insert(arguments.begin(), {"/usr/bin/python3", file.string()});
    return test_peers::RunTool(arguments);
}

TEST(ScriptedFtpServer, SendsTheScriptedRepliesAsTheyStand)
{
    ScriptedFtpServer server;
    server.setGreeting({"120 Ready in a moment", "220 Ready"});
    // A bare code with no text after it has to come through without anything added.
    server.setReply("PWD", {"257"});
    // The key is in lower case while the client sends SYST, which shows that case does not matter.
    // The middle line has no code and must keep its leading space.
    server.setReply("syst", {"215-First line", " inside", "215 UNIX Type: L8"});
    server.dropOn("ADAT");
    ASSERT_TRUE(server.start());

    // ADAT makes the server close the connection, so the NOOP after it must get no reply and must
    // not be logged.
    auto result = RunPython(kRawClient, {std::to_string(server.port()), "PWD", "SYST", "ADAT probe", "NOOP"});
    // The client shows each CRLF as a bar, and the last line feed comes from its print(). If the
    // server had kept the connection open, the text would end in "(still open)|".
    EXPECT_EQ(result.output,
              "120 Ready in a moment|220 Ready|257|215-First line| inside|215 UNIX Type: L8|\n")
        << server.logTail();
    EXPECT_THAT(server.commands(), ElementsAre("PWD", "SYST", "ADAT probe"));
    test_peers::ExpectStopLeavesNothingRunning(server);
}

TEST(ScriptedFtpServer, ServesItsFolderToAnonymousAndItsAccount)
{
    ScriptedFtpServer server;
    server.setAccount("tester", "secret");
    // The constructor has already made root(), so files can be put there before the server starts.
    test_support::WriteFile(server.root() / "hello.txt", "hello\n");
    ASSERT_TRUE(server.start());

    std::string url = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/";
    auto anonymous = test_peers::RunCurl({url + "hello.txt"});
    EXPECT_EQ(anonymous.output, "hello\n") << server.logTail();

    fs::path upload = test_support::MakeScratchFolder("upload") / "up.txt";
    test_support::WriteFile(upload, "uploaded\n");
    // The URL ends in a slash, so curl adds the local file's name and the upload arrives as
    // up.txt.
    auto stored = test_peers::RunCurl({"-T", upload.string(), url}, "tester", "secret");
    EXPECT_EQ(stored.status, 0) << stored.output << server.logTail();
    EXPECT_EQ(test_support::ReadFile(server.root() / "up.txt"), "uploaded\n");
    EXPECT_THAT(server.commands(), ::testing::Contains("PASS <hidden>"));
}

TEST(ScriptedFtpServer, EachProxyTypeLogsInAndRelaysToTheServerBehindIt)
{
    // The backend has to be running first, because every proxy is given its port and prepare()
    // refuses port 0.
    ScriptedFtpServer backend;
    backend.setAccount("tester", "secret");
    test_support::WriteFile(backend.root() / "behind.txt", "from the server behind\n");
    ASSERT_TRUE(backend.start());

    using Steps = std::vector<std::pair<std::string, std::string>>;
    // In FTP, 331 asks for the password and 230 says the user is logged in.
    const Steps normalLogin = {{"USER tester", "331"}, {"PASS secret", "230"}};
    // Takes the first list by value and appends to that copy, so normalLogin can be reused. For
    // siteHost, three firewall steps and two login steps make five.
    auto with = [](Steps steps, const Steps& more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    struct Case {
        FtpProxyType type;
        Steps steps;
        // False for the refused logins: a client that is not logged in has nothing it could fetch.
        bool downloads;
    };
    // Each pair is a command and the start of the reply it must get. A 530 can be expected like
    // any other code, because the client catches the ftplib error and compares its text. In the
    // userAtHostFirewallUser case PASS gets 332, which asks for an account, and ACCT then
    // completes the login.
    const Case cases[] = {
        {FtpProxyType::siteHost,
         with({{"USER fw SITE", "331"}, {"PASS fwpass", "230"}, {"SITE 127.0.0.1", "200"}}, normalLogin), true},
        {FtpProxyType::userAfterLogon,
         {{"USER fw", "331"}, {"PASS fwpass", "230"}, {"USER tester@127.0.0.1", "331"}, {"PASS secret", "230"}},
         true},
        {FtpProxyType::proxyOpen, with({{"OPEN 127.0.0.1", "220"}}, normalLogin), true},
        {FtpProxyType::transparent, with({{"USER fw", "331"}, {"PASS fwpass", "230"}}, normalLogin), true},
        {FtpProxyType::userAtHost, {{"USER tester@127.0.0.1", "331"}, {"PASS secret", "230"}}, true},
        {FtpProxyType::firewallUserAtHost,
         with({{"USER fw@127.0.0.1", "331"}, {"PASS fwpass", "230"}}, normalLogin), true},
        {FtpProxyType::userAtHostFirewallUser,
         {{"USER tester@127.0.0.1 fw", "331"}, {"PASS secret", "332"}, {"ACCT fwpass", "230"}}, true},
        {FtpProxyType::userAtFirewallUserAtHost,
         {{"USER tester@fw@127.0.0.1", "331"}, {"PASS secret@fwpass", "230"}}, true},
        // Refusals: a wrong firewall password, a host the proxy does not know.
        {FtpProxyType::userAfterLogon, {{"USER fw", "331"}, {"PASS wrong", "530"}}, false},
        {FtpProxyType::userAtHost, {{"USER tester@elsewhere.test", "530"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("proxy type " + std::to_string(static_cast<int>(c.type)) + " " + c.steps.front().first);
        ScriptedFtpServer proxy;
        // The values follow the order of FtpProxy's fields: type, firewall user, firewall
        // password, host, backend port.
        proxy.actAsProxy({c.type, "fw", "fwpass", "127.0.0.1", backend.port()});
        // A failed ASSERT leaves the whole test, so the remaining cases are not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_TRUE(proxy.start());

        std::string json = "[";
        for (const auto& [command, code] : c.steps) {
            json += (json.size() > 1 ? "," : "") + std::string("[\"") + command + "\",\"" + code + "\"]";
        }
        fs::path steps = test_support::MakeScratchFolder("steps") / "steps.json";
        test_support::WriteFile(steps, json + "]");
        std::vector<std::string> arguments = {std::to_string(proxy.port()), steps.string()};
        // With a third argument the client also downloads that file after the last step.
        if (c.downloads) arguments.push_back("behind.txt");
        auto result = RunPython(kStepsClient, arguments);
        EXPECT_EQ(result.status, 0) << result.output << proxy.logTail();
        EXPECT_THAT(result.output, HasSubstr("ok"));
        if (c.downloads) {
            // This text was put only in the backend's folder, so seeing it proves that the proxy
            // passed the transfer on.
            EXPECT_THAT(result.output, HasSubstr("from the server behind"));
        }
    }
}

}  // namespace
