// The addresses the builder writes mean the same to other FTP clients: an
// absolute path written with its leading "%2F" and escaped names, fetched by
// curl from a real vsftpd, returns that very file.
#include "model/remote_item_spec.h"
#include "peers/vsftpd_server.h"
#include "model/protocol.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kCurl = "/usr/bin/curl";

TEST(AddressWithCurl, AbsolutePathAddressFetchesThatFile)
{
    ASSERT_TRUE(fs::exists(kCurl)) << "curl is missing: run scripts/install-deps (apt-get install curl)";

    test_peers::VsftpdServer server;
    const std::string relativePath = "pub/dir \xc3\xa4 #1/report; 100% final.txt";
    std::string content = "first line\r\nsecond line\n";
    content += std::string("\0\x01\xff binary tail", 15);
    test_support::WriteFile(server.anonymousRoot() / relativePath, content);
    ASSERT_TRUE(server.start());

    // Run as root, anonymous sessions are shut in their folder and see it as
    // "/"; otherwise they see the folder's full path.
    const std::string absolutePath = ::geteuid() == 0 ? "/" + relativePath
                                                      : (server.anonymousRoot() / relativePath).string();
    const RemoteItemSpec spec(IProtocol::FTP, server.host(), server.port(), "anonymous",
                              std::optional<std::string>("guest@example.com"), absolutePath, {});
    const std::string url = spec.GetURLString(Utilities::encodingUTF8, true, false);
    ASSERT_NE(url.find("/%2F"), std::string::npos) << url;

    // The address has no quotes or backslashes (they are escaped), so it can
    // stand in a curl configuration file as it is.
    const fs::path folder = test_support::MakeScratchFolder("curl");
    const fs::path downloaded = folder / "downloaded";
    test_support::WriteFile(folder / "curl.conf",
                            "url = \"" + url + "\"\noutput = \"" + downloaded.string() + "\"\n");
    const test_support::CommandResult result = test_support::RunCommand(
        std::string(kCurl) + " --silent --show-error --fail --max-time 60 --config " + (folder / "curl.conf").string() +
        " 2>&1");
    ASSERT_EQ(result.status, 0) << result.output << "\n" << server.logTail();
    EXPECT_EQ(test_support::ReadFile(downloaded), content);
}

}  // namespace
