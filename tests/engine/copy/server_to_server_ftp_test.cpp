// Copies between windows on real FTP servers: vsftpd (promiscuous passive
// and port) and proftpd (foreign addresses allowed) exchange a file
// directly, with nothing relayed through this program, and mirror a tree
// the same way; pure-ftpd, which connects only to its client's address,
// refuses the port and the file is relayed instead; text from an SFTP
// server reaches an FTP server with CR LF line ends. A mirror document
// that would mirror a folder into its own inside, or whose address is too
// long to keep whole, is refused before anything is given to a window.
#include "copy_windows_test.h"
#include "engine/documents/hfs_paths.h"
#include "engine/documents/mirror_document.h"
#include "model/protocol.h"
#include "peers/proftpd_server.h"
#include "peers/pure_ftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "support/engine/location_for_address.h"
#include "support/engine/window_login.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

namespace {

std::string Read(const fs::path& path)
{
    return ReadFile(path);
}

// The address of a folder of the server, relative to the login's folder.
std::string FolderAddress(test_peers::FtpPeerServer& server, const std::string& folder)
{
    return "ftp://" + EscapedForAddress(server.account().name) + ":" + EscapedForAddress(server.account().password) +
           "@127.0.0.1:" + std::to_string(server.port()) + "/" + folder;
}

// The items of the folder, by name, sorted.
std::vector<std::string> Items(const fs::path& folder)
{
    std::vector<std::string> items;
    for (const auto& item : fs::directory_iterator(folder)) items.push_back(item.path().filename().string());
    std::sort(items.begin(), items.end());
    return items;
}

fs::path WriteDocument(const std::string& name, const std::string& text)
{
    const fs::path document = MakeScratchFolder("documents") / name;
    std::ofstream(document, std::ios::binary) << text;
    return document;
}

class FtpCopyTest : public copy_test::CopyWindowsTest {
protected:
    void SetUp() override
    {
        CopyWindowsTest::SetUp();
        FancyTransfers.Set(true);
    }
    void ConnectFTP(TransferWindow* tw, test_peers::FtpPeerServer& server, const std::string& folder = "")
    {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server.port(),
                                                       server.account().name, server.account().password, folder,
                                                       nullptr);
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
        ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return Rests(tw); }, std::chrono::seconds(30)));
        ASSERT_EQ(tw->ludra_state, IDLE);
    }
    bool Copy(const std::string& name, const std::string& mode, int16_t code = DOC_FF_CODE, uint64_t flags = 0)
    {
        return RunCopy(Entries({{name, code}}), flags, mode);
    }
    // Starts both servers with a 300000-byte file at the source, connects the
    // windows and copies it; the file's bytes.
    std::string CopyPattern(test_peers::FtpPeerServer& from, test_peers::FtpPeerServer& to)
    {
        std::string bytes(300000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 13 + 7);
        WriteFile(from.userRoot() / "data.bin", bytes);
        EXPECT_TRUE(from.start());
        EXPECT_TRUE(to.start());
        ConnectFTP(source, from);
        ConnectFTP(destination, to);
        EXPECT_TRUE(Copy("data.bin", "Binary"));
        EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty())
            << testing::PrintToString(EngineCallsStartingWith("ErrorSheet"));
        return bytes;
    }

    // The document is refused as it is opened, with a message naming it, and
    // no window takes a command.
    void ExpectRefusedAsOpened(const fs::path& document)
    {
        std::string refusal;
        EXPECT_EQ(open_mirror_document(document, &refusal), -50);
        EXPECT_NE(refusal.find("\"" + document.filename().string() + "\""), std::string::npos) << refusal;
        EXPECT_EQ(source->cur_cmd, 0u);
        EXPECT_EQ(destination->cur_cmd, 0u);
        EXPECT_TRUE(platform::RunLoop::Main().runUntil([&] { return Rests(source) && Rests(destination); },
                                                       std::chrono::seconds(10)));
    }

    static constexpr test_peers::FtpServerOptions kLocalUser{.anonymous = false, .localUser = true};
};

TEST_F(FtpCopyTest, VsftpdSendsStraightToProftpd)
{
    test_peers::VsftpdServer from(kLocalUser);
    from.set("pasv_promiscuous", "YES");
    test_peers::ProftpdServer to(kLocalUser);
    to.add("AllowForeignAddress on");
    const std::string bytes = CopyPattern(from, to);
    EXPECT_EQ(Read(to.userRoot() / "data.bin"), bytes);
    EXPECT_EQ(destination->relayed_bytes, 0);  // the servers exchanged it themselves
}

TEST_F(FtpCopyTest, VsftpdMirrorsATreeStraightToProftpd)
{
    test_peers::VsftpdServer from(kLocalUser);
    from.set("pasv_promiscuous", "YES");
    test_peers::ProftpdServer to(kLocalUser);
    to.add("AllowForeignAddress on");
    const fs::path src = from.userRoot();
    const fs::path dst = to.userRoot();
    const auto write = [](const fs::path& path, const std::string& bytes, std::chrono::hours age) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    };
    write(src / "site" / "index.html", "new page", std::chrono::hours(1));
    write(dst / "site" / "index.html", "old page", std::chrono::hours(50));
    write(src / "site" / "img" / "logo.bin", std::string(200000, 'L'), std::chrono::hours(3));
    write(src / "site" / "kept.txt", "older at the source", std::chrono::hours(80));
    write(dst / "site" / "kept.txt", "newer at the destination", std::chrono::hours(2));
    write(dst / "site" / "gone.txt", "stray", std::chrono::hours(2));
    write(dst / "site" / "old" / "deep" / "x.txt", "stray folder", std::chrono::hours(2));
    ASSERT_TRUE(from.start());
    ASSERT_TRUE(to.start());
    ASSERT_NO_FATAL_FAILURE(ConnectFTP(source, from, (src / "site").string() + "/"));
    ASSERT_NO_FATAL_FAILURE(ConnectFTP(destination, to, (dst / "site").string() + "/"));
    ASSERT_EQ(std::string(source->work_dir), (src / "site").string());

    ASSERT_TRUE(Copy("", "Binary", FOLDER_FF_CODE, cmd_flag::download_mirror | cmd_flag::download_destructive));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty()) << testing::PrintToString(EngineCalls());
    EXPECT_EQ(Read(dst / "site" / "index.html"), "new page");
    EXPECT_EQ(Read(dst / "site" / "img" / "logo.bin"), std::string(200000, 'L'));
    EXPECT_EQ(Read(dst / "site" / "kept.txt"), "newer at the destination");
    EXPECT_FALSE(fs::exists(dst / "site" / "gone.txt"));
    EXPECT_FALSE(fs::exists(dst / "site" / "old"));
    EXPECT_EQ(destination->relayed_bytes, 0);
}

TEST_F(FtpCopyTest, PureFtpdRefusingThePortGetsTheFileRelayed)
{
    test_peers::VsftpdServer from(kLocalUser);
    // Announced as another loopback address than the client's, to which
    // pure-ftpd will not connect; the client itself always connects to the
    // address it reached the server at.
    from.set("pasv_address", "127.0.0.2");
    // The harness's pure-ftpd starts only with its anonymous folder.
    test_peers::PureFtpdServer to({.anonymous = true, .localUser = true});
    const std::string bytes = CopyPattern(from, to);
    EXPECT_EQ(Read(to.userRoot() / "data.bin"), bytes);
    EXPECT_EQ(destination->relayed_bytes, int64_t(bytes.size()));
    EXPECT_FALSE(destination->protocol->ServerToServerAllowed());
    EXPECT_TRUE(source->protocol->ServerToServerAllowed());
}

TEST_F(FtpCopyTest, AMirrorDocumentThatRunsAtOnceMirrorsBetweenTheTwoServers)
{
    test_peers::VsftpdServer from(kLocalUser);
    test_peers::ProftpdServer to(kLocalUser);
    fs::create_directories(from.userRoot() / "pub" / "docs");
    fs::create_directories(to.userRoot() / "copy");
    std::ofstream(from.userRoot() / "pub" / "readme.txt", std::ios::binary) << "read me";
    std::ofstream(from.userRoot() / "pub" / "docs" / "guide.txt", std::ios::binary) << "the guide";
    ASSERT_TRUE(from.start());
    ASSERT_TRUE(to.start());
    // Folders of an address are relative to the folder the login starts in.
    const auto address = [](test_peers::FtpPeerServer& server, const std::string& folder) {
        return FolderAddress(server, folder + "/");
    };
    // DOWNLOAD: from the second address's folder into the first's.
    const fs::path document = MakeScratchFolder("documents") / "site.ludraMirror";
    std::ofstream(document, std::ios::binary)
        << "URL " << address(to, "copy") << "\rURL2 " << address(from, "pub")
        << "\rDOWNLOAD\rNOPROMPT\r";

    ASSERT_EQ(open_mirror_document(document), 0);
    ASSERT_NE(source->partner, nullptr);
    ASSERT_TRUE(platform::RunLoop::Main().runUntil(
        [&] { return Rests(source) && Rests(destination) && source->partner == nullptr; }, std::chrono::seconds(60)));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty())
        << testing::PrintToString(EngineCallsStartingWith("ErrorSheet"));
    EXPECT_EQ(Read(to.userRoot() / "copy" / "readme.txt"), "read me");
    EXPECT_EQ(Read(to.userRoot() / "copy" / "docs" / "guide.txt"), "the guide");
}

TEST_F(FtpCopyTest, AMirrorDocumentBetweenNestedFoldersIsRefusedAndStartsNothing)
{
    test_peers::VsftpdServer server(kLocalUser);
    fs::create_directories(server.userRoot() / "sub" / "inner");
    std::ofstream(server.userRoot() / "sub" / "page.txt", std::ios::binary) << "page";
    ASSERT_TRUE(server.start());
    const struct {
        const char* what;
        std::string lines;
    } cases[] = {
        {"into its own inside", "URL " + FolderAddress(server, "sub/inner/") + "\rURL2 " +
                                    FolderAddress(server, "sub/") + "\rDOWNLOAD\rNOPROMPT\r"},
        {"onto its own outside", "URL " + FolderAddress(server, "sub/inner/") + "\rURL2 " +
                                     FolderAddress(server, "sub/") + "\rUPLOAD\rNOPROMPT\r"},
        {"one folder twice", "URL " + FolderAddress(server, "sub/") + "\rURL2 " + FolderAddress(server, "sub") +
                                 "\rUPLOAD\rNOPROMPT\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path document = WriteDocument("nested.ludraMirror", c.lines);
        std::string refusal;
        EXPECT_EQ(open_mirror_document(document, &refusal), -50);
        EXPECT_NE(refusal.find("\"nested.ludraMirror\""), std::string::npos) << refusal;
        EXPECT_EQ(source->cur_cmd, 0u);
        EXPECT_EQ(destination->cur_cmd, 0u);
        EXPECT_EQ(source->partner, nullptr);
        EXPECT_TRUE(platform::RunLoop::Main().runUntil([&] { return Rests(source) && Rests(destination); },
                                                       std::chrono::seconds(10)));
        EXPECT_FALSE(fs::exists(server.userRoot() / "sub" / "inner" / "inner"));
        EXPECT_FALSE(fs::exists(server.userRoot() / "sub" / "inner" / "page.txt"));
    }
}

// One folder named two ways on one server: relative to the login folder
// on 127.0.0.1, by its absolute path on localhost. The addresses do not
// tell, so the first opening starts the mirror, which the windows refuse
// once the server has named their folders, before anything is written;
// opened again, the document is refused at once, the login folder being
// known by then.
TEST_F(FtpCopyTest, AMirrorDocumentNamingASideByItsAbsolutePathIsRefusedBeforeAnythingIsWritten)
{
    test_peers::VsftpdServer server(kLocalUser);
    fs::create_directories(server.userRoot() / "sub" / "inner");
    std::ofstream(server.userRoot() / "sub" / "page.txt", std::ios::binary) << "page";
    ASSERT_TRUE(server.start());
    const std::string absolute = "ftp://" + EscapedForAddress(server.account().name) + ":" +
                                 EscapedForAddress(server.account().password) + "@localhost:" +
                                 std::to_string(server.port()) + "/" + server.userRoot().string() + "/sub/inner/";
    const fs::path document = WriteDocument(
        "itself.ludraMirror", "URL " + FolderAddress(server, "sub/") + "\rURL2 " + absolute + "\rUPLOAD\rNOPROMPT\r");
    const auto nothingWritten = [&] {
        EXPECT_EQ(Items(server.userRoot() / "sub" / "inner"), std::vector<std::string>{});
        EXPECT_EQ(Read(server.userRoot() / "sub" / "page.txt"), "page");
    };

    ASSERT_EQ(open_mirror_document(document), 0);
    ASSERT_TRUE(platform::RunLoop::Main().runUntil(
        [&] { return Rests(source) && Rests(destination) && source->partner == nullptr; }, std::chrono::seconds(60)));
    nothingWritten();
    const std::vector<std::string> errors = EngineCallsStartingWith("ErrorSheet");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("-21027"), std::string::npos) << errors[0];

    test_support::EngineCalls().clear();
    ExpectRefusedAsOpened(document);
    nothingWritten();
}

// The same on a server that answers neither PWD nor XPWD: which folders
// the two sides are cannot be known, so the windows refuse the mirror, and
// opened again it is refused again; nothing is written.
TEST_F(FtpCopyTest, AMirrorOnOneServerThatNamesNoFolderIsRefused)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("mirrorer", "mirror-pass");
    for (const char* command : {"PWD", "XPWD"}) server.setReply(command, {"500 Command not understood."});
    fs::create_directories(server.root() / "sub" / "inner");
    std::ofstream(server.root() / "sub" / "page.txt", std::ios::binary) << "page";
    ASSERT_TRUE(server.start());
    const std::string login = "ftp://mirrorer:mirror-pass@";
    const std::string port = ":" + std::to_string(server.port());
    const fs::path document =
        WriteDocument("unnamed.ludraMirror", "URL " + login + "127.0.0.1" + port + "/sub/\rURL2 " + login + "localhost" +
                                                 port + "//sub/inner/\rUPLOAD\rNOPROMPT\r");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test_support::EngineCalls().clear();
        ASSERT_EQ(open_mirror_document(document), 0);
        ASSERT_TRUE(platform::RunLoop::Main().runUntil(
            [&] { return Rests(source) && Rests(destination) && source->partner == nullptr; },
            std::chrono::seconds(60)));
        EXPECT_EQ(Items(server.root() / "sub" / "inner"), std::vector<std::string>{});
        const std::vector<std::string> errors = EngineCallsStartingWith("ErrorSheet");
        ASSERT_FALSE(errors.empty());
        // Once in a folder, such a server leaves the windows unsure of where
        // they are, and the second run may already fail to change folder.
        if (run == 1) {
            EXPECT_NE(errors[0].find("-21028"), std::string::npos) << errors[0];
        }
    }
}

TEST_F(FtpCopyTest, AMirrorDocumentWithAnAddressTooLongToKeepIsRefused)
{
    test_peers::VsftpdServer server(kLocalUser);
    ASSERT_TRUE(server.start());
    // Folders whose address is exactly as long as a document keeps, holding
    // a file; the document names a folder inside them.
    const auto kept = [&](const std::string& path) {
        return LocationForAddress(FolderAddress(server, path))
            ->GetRemoteItemSpec()
            ->GetURLString(Utilities::encodingUTF8, true, false);
    };
    // n names of at most 200 bytes, each with its "/", fill the rest.
    const size_t rest = kMirrorDocumentURLLimit - kept("").size();
    const size_t count = (rest + 200) / 201;
    std::string folder;
    for (size_t i = 0; i < count; ++i) {
        const size_t size = (rest - count) / count + (i < (rest - count) % count ? 1 : 0);
        folder += std::string(size, char('a' + i)) + "/";
    }
    ASSERT_EQ(kept(folder).size(), kMirrorDocumentURLLimit);
    fs::create_directories(server.userRoot() / folder / "wanted");
    std::ofstream(server.userRoot() / folder / "outside.txt", std::ios::binary) << "not asked for";
    const fs::path local = fs::canonical(MakeScratchFolder("local"));
    const fs::path document =
        WriteDocument("long.ludraMirror", "URL " + FolderAddress(server, folder + "wanted/") + "\rPATH " +
                                              HFSPathFromPosixPath(local.string()) + "\rDOWNLOAD\rNOPROMPT\r");
    ExpectRefusedAsOpened(document);
    EXPECT_FALSE(fs::exists(local / "outside.txt"));
    EXPECT_TRUE(fs::is_empty(local));
}

TEST_F(FtpCopyTest, TextFromSFTPGetsCRLFOnFTP)
{
    const fs::path from = fs::canonical(MakeScratchFolder("sftp"));
    std::ofstream(from / "notes.txt", std::ios::binary) << "one\ntwo\r\nthree\n";
    test_peers::VsftpdServer to(kLocalUser);
    ASSERT_TRUE(to.start());
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer(source, from));
    ASSERT_NO_FATAL_FAILURE(ConnectFTP(destination, to));

    ASSERT_TRUE(Copy("notes.txt", "Text"));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    EXPECT_EQ(Read(to.userRoot() / "notes.txt"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_GT(destination->relayed_bytes, 0);
}

}  // namespace
