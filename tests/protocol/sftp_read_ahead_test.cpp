// Downloads told the next file: the next file's OPEN, FSTAT and READs go
// out while the current download runs. The next download takes them, and
// whatever else runs next finds the connection in step.
#include "sftp_session.h"

#include "peers/sshd_server.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

namespace fs = std::filesystem;
using sftp_test::SFTPSession;

namespace {

std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = char(generator());
    return bytes;
}

class SFTPReadAhead : public ::testing::Test {
protected:
    fs::path root = test_support::MakeScratchFolder("sftp-ahead");
    SFTPSession session;
    SFTP& sftp = session.engine;

    void SetUp() override
    {
        ASSERT_TRUE(test_peers::SftpServerInstalled());
        ASSERT_EQ(session.Open(test_peers::SftpServerCommand(root)), DomainError());
    }
    void Put(const std::string& name, const std::string& bytes) { test_support::WriteFile(root / name, bytes); }
    // The download of `name`, told that `next` comes after it.
    DomainError Download(const std::string& name, const std::string& next, std::string* contents,
                         int64_t resumeOffset = 0)
    {
        sftp.ftp_retrieve_next(next.c_str());
        contents->clear();
        return session.Download(name, contents, resumeOffset);
    }
};

// A folder fetched file after file, each told the next: small, several
// blocks, empty, one block exactly; each copy whole.
TEST_F(SFTPReadAhead, EachDownloadTakesWhatWasSentForIt)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.bin", RandomBytes(4096, 1)},  {"b.bin", RandomBytes(100'000, 2)}, {"c.bin", ""},
        {"d.bin", RandomBytes(32768, 3)}, {"e.bin", RandomBytes(300'001, 4)}, {"f.bin", RandomBytes(10, 5)},
    };
    for (const auto& [name, bytes] : files)
        Put(name, bytes);
    for (size_t i = 0; i < files.size(); ++i) {
        std::string copy;
        const std::string next = i + 1 < files.size() ? files[i + 1].first : std::string();
        ASSERT_EQ(Download(files[i].first, next, &copy), DomainError()) << files[i].first;
        EXPECT_TRUE(copy == files[i].second) << files[i].first << ": " << copy.size() << " bytes";
    }
    EXPECT_TRUE(sftp.ftp_connected());
}

// The next file named is not there: its own download gives the server's
// refusal, and the connection goes on.
TEST_F(SFTPReadAhead, AMissingNextFileIsRefusedByItsOwnDownload)
{
    Put("a.bin", RandomBytes(5000, 1));
    Put("b.bin", RandomBytes(5000, 2));
    std::string copy;
    ASSERT_EQ(Download("a.bin", "missing.bin", &copy), DomainError());
    EXPECT_EQ(copy.size(), 5000u);
    EXPECT_EQ(Download("missing.bin", "b.bin", &copy), SFTP_NO_SUCH_FILE_ERR);
    ASSERT_EQ(Download("b.bin", "", &copy), DomainError());
    EXPECT_TRUE(copy == test_support::ReadFile(root / "b.bin"));
}

// Something else comes after the download told the next file: what was sent
// ahead is taken back, that operation gets its own answers, and the file
// named still downloads whole afterwards.
TEST_F(SFTPReadAhead, AnotherOperationNextFindsTheConnectionInStep)
{
    const std::string next = RandomBytes(70'000, 9);
    Put("a.bin", RandomBytes(3000, 1));
    Put("next.bin", next);
    fs::create_directory(root / "sub");
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"a listing",
         [&] {
             std::vector<CodedFFname> entries;
             EXPECT_EQ(session.Run([&] { return sftp.ListEntries(&entries); }), DomainError());
             EXPECT_EQ(entries.size(), 3u);
         }},
        {"a folder change",
         [&] {
             EXPECT_EQ(session.Run([&] { return sftp.ftp_cwd("sub"); }), DomainError());
             EXPECT_EQ(session.Run([&] { return sftp.ftp_cdup(); }), DomainError());
         }},
        {"an item's size",
         [&] {
             int64_t size = 0;
             EXPECT_EQ(session.Run([&] { return sftp.ftp_size("next.bin", &size); }), DomainError());
             EXPECT_EQ(size, 70'000);
         }},
        {"an upload",
         [&] {
             EXPECT_EQ(session.Upload("up.bin", "uploaded"), DomainError());
             EXPECT_EQ(test_support::ReadFile(root / "up.bin"), "uploaded");
         }},
        {"the download of another file",
         [&] {
             std::string copy;
             EXPECT_EQ(Download("a.bin", "", &copy), DomainError());
             EXPECT_EQ(copy.size(), 3000u);
         }},
        {"the named file from an offset",
         [&] {
             std::string copy;
             EXPECT_EQ(Download("next.bin", "", &copy, 65536), DomainError());
             EXPECT_TRUE(copy == next.substr(65536));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string copy;
        ASSERT_EQ(Download("a.bin", "next.bin", &copy), DomainError());
        c.run();
        ASSERT_EQ(Download("next.bin", "", &copy), DomainError());
        EXPECT_TRUE(copy == next);
    }
    EXPECT_TRUE(sftp.ftp_connected());
}

}  // namespace
