// Transfers told the next file: a download's next OPEN, FSTAT and READs,
// and an upload's OPEN of a new next file, go out while the current file
// finishes. The next transfer takes them; whatever else runs next finds
// the connection in step and the server as the operations left it.
#include "sftp_session.h"

#include "peers/sshd_server.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using sftp_test::RandomBytes;
using sftp_test::SFTPSession;

namespace {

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

// Uploads told the next file: a new file, a file the server already has
// (replaced whole), then a file named but never sent, which the server
// does not keep; the date of each upload is set.
TEST_F(SFTPReadAhead, AnUploadOpensOnlyANewNextFileAndTakesItBackWhenNotSent)
{
    const int64_t date = int64_t(2082844800) + 1'500'000'000;
    Put("old.bin", RandomBytes(9000, 7));
    const std::vector<std::pair<std::string, std::string>> uploads = {
        {"new.bin", RandomBytes(5000, 1)}, {"old.bin", RandomBytes(3000, 2)}, {"last.bin", RandomBytes(40'000, 3)}};
    const std::vector<std::string> next = {"old.bin", "last.bin", "never.bin"};
    for (size_t i = 0; i < uploads.size(); ++i) {
        SCOPED_TRACE(uploads[i].first);
        sftp.ftp_store_next(next[i].c_str());
        int64_t stored = 0;
        ASSERT_EQ(session.Upload(uploads[i].first, uploads[i].second, false, false, nullptr, 0, nullptr, date, &stored),
                  DomainError());
        EXPECT_EQ(stored, date);
        EXPECT_TRUE(test_support::ReadFile(root / uploads[i].first) == uploads[i].second);
    }
    // The next operation is another: the file made for never.bin goes.
    std::vector<CodedFFname> entries;
    ASSERT_EQ(session.Run([&] { return sftp.ListEntries(&entries); }), DomainError());
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_FALSE(fs::exists(root / "never.bin"));
}

// A file named next that the server has is never touched when the next
// operation is another, and a download named next after an upload is
// not taken for an upload.
TEST_F(SFTPReadAhead, AFileTheServerHasIsLeftAsItWas)
{
    const std::string kept = RandomBytes(6000, 4);
    Put("kept.bin", kept);
    const int64_t date = int64_t(2082844800) + 1'500'000'000;
    sftp.ftp_store_next("kept.bin");
    ASSERT_EQ(session.Upload("a.bin", "first", false, false, nullptr, 0, nullptr, date), DomainError());
    std::string copy;
    ASSERT_EQ(Download("kept.bin", "", &copy), DomainError());
    EXPECT_TRUE(copy == kept);
    EXPECT_TRUE(test_support::ReadFile(root / "kept.bin") == kept);
    sftp.ftp_store_next("made.bin");
    ASSERT_EQ(session.Upload("b.bin", "second", false, false, nullptr, 0, nullptr, date), DomainError());
    EXPECT_EQ(Download("made.bin", "", &copy), SFTP_NO_SUCH_FILE_ERR);
    EXPECT_FALSE(fs::exists(root / "made.bin"));
}

// An upload stopped after a file whose next file was made ahead: the stop
// waits until the server has removed it, then ends the connection.
TEST_F(SFTPReadAhead, AStopBetweenUploadsLeavesNoFileForTheNextOne)
{
    const int64_t date = int64_t(2082844800) + 1'500'000'000;
    sftp.ftp_store_next("next.bin");
    ASSERT_EQ(session.Upload("a.bin", "first", false, false, nullptr, 0, nullptr, date), DomainError());
    EXPECT_EQ(session.Run([&] { return sftp.ftp_abort(); }), SFTP_NOT_CONNECTED_ERR);
    EXPECT_FALSE(sftp.ftp_connected());
    EXPECT_EQ(test_support::ReadFile(root / "a.bin"), "first");
    EXPECT_FALSE(fs::exists(root / "next.bin"));
}

}  // namespace
