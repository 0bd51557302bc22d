// Replies captured from a real FTP server (vsftpd on loopback, asked by
// python's ftplib) read with the reply-parsing helpers the FTP engine uses:
// the code and numbers of a reply, the quoted folder of "PWD", the size of
// "SIZE" and the UTC timestamp of "MDTM".
#include "peers/vsftpd_server.h"
#include "support/test_home.h"
#include "system/date_text.h"
#include "system/number_text.h"
#include "system/text_utilities.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The test puts a file of known size and modification time into the server's anonymous folder,
// starts the server, and has a Python child process send five commands. The replies come back as a
// map from command word to reply text, and what each parser reads is compared with the known facts
// of the file. Parsed times count from the Mac epoch, so this constant, 24107 days of 86400
// seconds, is taken off before they are compared with Unix times.
constexpr int64_t kMacEpochToUnixEpoch = 2082844800;

// Logs in anonymously and prints "<command>|<reply>" for each command.
constexpr const char* kAskServer = R"(
import ftplib, sys
ftp = ftplib.FTP()
ftp.connect("127.0.0.1", int(sys.argv[1]), timeout=10)
ftp.login()
for command in ["SYST", "PWD", "TYPE I", "SIZE " + sys.argv[2], "MDTM " + sys.argv[2]]:
    print(command.split()[0] + "|" + ftp.sendcmd(command))
ftp.quit()
)";

// Keys are the first word of each command, so "TYPE I" is found under "TYPE". Standard error is
// merged into the output, which puts a Python traceback into the failure message.
std::map<std::string, std::string> AskServer(uint16_t port, const std::string& name)
{
    const fs::path script = test_support::MakeScratchFolder("ftp-client") / "ask.py";
    test_support::WriteFile(script, kAskServer);
    const auto result = test_support::RunCommand("/usr/bin/python3 '" + script.string() + "' " +
                                                 std::to_string(port) + " '" + name + "' 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    std::map<std::string, std::string> replies;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first bar, so a later one stays in the reply. Lines without a bar, such as
        // those of a traceback, are skipped.
        const size_t bar = line.find('|');
        if (bar != std::string::npos) replies[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return replies;
}

TEST(ServerReplies, VsftpdRepliesAreParsedRight)
{
    test_peers::VsftpdServer server;
    const std::string contents(123457, 'z');
    const fs::path served = server.anonymousRoot() / "served.bin";
    test_support::WriteFile(served, contents);
    // Comes after the write, which would set the time anew.
    ASSERT_EQ(test_support::RunCommand("touch -d @1683356889 '" + served.string() + "'").status, 0);
    ASSERT_TRUE(server.start());

    auto replies = AskServer(server.port(), "served.bin");
    // Checked before the lookups below, because operator[] would quietly add an empty reply for a
    // missing command.
    ASSERT_EQ(replies.size(), 5u) << server.logTail();

    const std::string& syst = replies["SYST"];
    size_t index = 0;
    EXPECT_EQ(parseDecimalAt(syst.c_str(), &index), 215u) << syst;
    EXPECT_GE(findString("UNIX", syst.c_str(), true, false), 0) << "a UNIX server: " << syst;

    const std::string& pwd = replies["PWD"];
    char folder[256] = "";
    ASSERT_TRUE(extractQuoted(pwd.c_str(), folder, sizeof folder)) << pwd;
    EXPECT_TRUE(std::string(folder) == "/" || std::string(folder) == server.anonymousRoot().string()) << pwd;
    // One byte has room for the terminator alone, so even the folder "/" cannot fit.
    char tooSmall[1] = "";
    EXPECT_FALSE(extractQuoted(pwd.c_str(), tooSmall, sizeof tooSmall));

    const std::string& size = replies["SIZE"];
    index = 0;
    // The index carries the position from one call to the next: "213 123457" gives 213, then
    // 123457.
    EXPECT_EQ(parseDecimal64At(size.c_str(), &index), 213u) << size;
    EXPECT_EQ(parseDecimal64At(size.c_str(), &index), contents.size()) << size;

    const std::string& mdtm = replies["MDTM"];
    // Keeps the substr and the pointer four characters in, past "213 ", inside the text.
    ASSERT_GT(mdtm.size(), 4u) << mdtm;
    EXPECT_EQ(mdtm.substr(0, 4), "213 ");
    const int64_t modified = parseServerTimestamp(mdtm.c_str() + 4);
    const auto stat = test_support::RunCommand("stat -c %Y '" + served.string() + "'");
    ASSERT_EQ(stat.status, 0);
    EXPECT_EQ(modified - kMacEpochToUnixEpoch, std::stoll(stat.output)) << mdtm;
    EXPECT_EQ(modified - kMacEpochToUnixEpoch, 1683356889);
}

}  // namespace
