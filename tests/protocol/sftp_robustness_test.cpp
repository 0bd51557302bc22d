#include "sftp_session.h"

#include "prefs/preferences_table.h"
#include "support/headless_services.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using sftp_test::SFTPSession;

namespace {

std::vector<std::string> FakeServer(const std::string& scenario)
{
    return {"/usr/bin/python3", LUDRA_PROTOCOL_TEST_DIR "/fake_sftp_server.py", scenario};
}

TEST(SFTPRobustness, ShellBannerBeforeVersionIsABadReply)
{
    SFTPSession session;
    EXPECT_EQ(session.Open(FakeServer("banner")), SFTP_BAD_REPLY_ERR);
    EXPECT_FALSE(session.engine.ftp_connected());
}

TEST(SFTPRobustness, NameCountBeyondThePacketIsABadReply)
{
    SFTPSession session;
    ASSERT_FALSE(session.Open(FakeServer("name-count")));
    std::vector<CodedFFname> entries;
    EXPECT_EQ(session.Run([&] { return session.engine.ListEntries(&entries); }), SFTP_BAD_REPLY_ERR);
    EXPECT_TRUE(entries.empty());
}

TEST(SFTPRobustness, MalformedDataRepliesEndTheDownloadCleanly)
{
    const char* scenarios[] = {"zero-data", "big-data", "wrong-id", "huge-length"};
    for (const char* scenario : scenarios) {
        SCOPED_TRACE(scenario);
        SFTPSession session;
        ASSERT_FALSE(session.Open(FakeServer(scenario)));
        std::string contents;
        EXPECT_EQ(session.Download("data", &contents), SFTP_BAD_REPLY_ERR);
        EXPECT_TRUE(contents.empty());
        EXPECT_FALSE(session.engine.ftp_connected());
    }
}

TEST(SFTPRobustness, TheFakeServerServesAWellFormedDownload)
{
    SFTPSession session;
    ASSERT_FALSE(session.Open(FakeServer("plain")));
    std::string contents;
    EXPECT_FALSE(session.Download("data", &contents));
    EXPECT_EQ(contents, std::string(100, 'x'));
}

// The READs go out behind the FSTAT without waiting for its answer, and
// whatever that answer is, the download ends as it says: whole with an
// unknown size, refused for a folder.
TEST(SFTPRobustness, ReadsFollowTheSizeRequestAndItsAnswerStillDecides)
{
    struct Case {
        const char* scenario;
        DomainError result;
        std::string contents;
    };
    const Case cases[] = {
        {"fstat-waits", DomainError(), std::string(100, 'x')},
        {"fstat-fails", DomainError(), std::string(100, 'x')},
        {"fstat-folder", SFTP_IS_A_FOLDER_ERR, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SFTPSession session;
        ASSERT_FALSE(session.Open(FakeServer(c.scenario)));
        std::string contents;
        EXPECT_EQ(session.Download("data", &contents), c.result);
        EXPECT_EQ(contents, c.contents);
        EXPECT_EQ(session.engine.ftp_connected(), !c.result);
    }
}

// The last WRITE is followed by the FSTAT and CLOSE before its
// acknowledgement; a refused WRITE fails the upload and, with their answers
// still to come, ends the connection instead of leaving them to the next
// request.
TEST(SFTPRobustness, CloseFollowsTheLastWriteAndARefusedWriteFails)
{
    struct Case {
        const char* scenario;
        DomainError result;
    };
    const Case cases[] = {{"write-waits", DomainError()}, {"write-fails", SFTP_FAILURE_ERR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        SFTPSession session;
        ASSERT_FALSE(session.Open(FakeServer(c.scenario)));
        EXPECT_EQ(session.Upload("sent", "some bytes"), c.result);
        EXPECT_EQ(session.engine.ftp_connected(), !c.result);
    }
}

// The SETSTAT of an uploaded file's date is followed by the STAT that reads
// the date back before the SETSTAT is answered, and the date read back is
// the one set.
TEST(SFTPRobustness, TheDateIsReadBackRightBehindItsSetting)
{
    constexpr int64_t kDate = int64_t{2082844800} + 1000000000;  // seconds since 1904
    SFTPSession session;
    ASSERT_FALSE(session.Open(FakeServer("setstat-waits")));
    int64_t stored = 0;
    EXPECT_EQ(session.Upload("sent", "some bytes", false, false, nullptr, 0, nullptr, kDate, &stored), DomainError());
    EXPECT_EQ(stored, kDate);
    EXPECT_TRUE(session.engine.ftp_connected());
}

// The date and the next file's OPEN go out behind the CLOSE; when the
// CLOSE fails, the upload fails and the file gets back the time it had
// after the last WRITE, so it does not pass for a complete copy. The
// answers to the requests sent behind are dropped and the next file is
// taken back: the next request reads its own answer.
TEST(SFTPRobustness, AFailedCloseTakesTheDateBack)
{
    constexpr int64_t kDate = int64_t{2082844800} + 1000000000;  // seconds since 1904
    SFTPSession session;
    ASSERT_FALSE(session.Open(FakeServer("close-fails")));
    session.engine.ftp_store_next("next");
    EXPECT_EQ(session.Upload("sent", "some bytes", false, false, nullptr, 0, nullptr, kDate, nullptr), SFTP_FAILURE_ERR);
    ASSERT_TRUE(session.engine.ftp_connected());
    int64_t date = 0;
    EXPECT_EQ(session.Run([&] { return session.engine.ftp_modtime("sent", &date); }), DomainError());
    EXPECT_EQ(date, int64_t{2082844800} + 1000);
}

// A folder that fails part way while more READDIRs are out fails as the
// server said, and their answers are read, so the connection stays in step.
TEST(SFTPRobustness, AListingThatFailsPartWayLeavesTheConnectionInStep)
{
    SFTPSession session;
    ASSERT_FALSE(session.Open(FakeServer("readdir-fails")));
    std::vector<CodedFFname> entries;
    EXPECT_EQ(session.Run([&] { return session.engine.ListEntries(&entries); }), SFTPStatusError(3));
    EXPECT_TRUE(session.engine.ftp_connected());
    std::string contents;
    EXPECT_FALSE(session.Download("data", &contents));
    EXPECT_EQ(contents, std::string(100, 'x'));
}

// A name longer than an entry holds is left out, never cut to another name.
TEST(SFTPRobustness, NamesTooLongForAnEntryAreLeftOut)
{
    SFTPSession session;
    ASSERT_FALSE(session.Open(FakeServer("long-names")));
    std::vector<CodedFFname> entries;
    ASSERT_FALSE(session.Run([&] { return session.engine.ListEntries(&entries); }));
    std::vector<std::string> names;
    for (const CodedFFname& entry : entries) names.emplace_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"short", std::string(511, 'k')}));
}

// A request the server never answers fails once the stall limit has passed,
// and the connection, whose late answers could not be told apart, ends.
TEST(SFTPRobustness, ARequestNeverAnsweredFailsAfterTheStallLimit)
{
    test_support::InstallHeadlessServices();
    StallTimeout.Set(1);
    SFTPSession session;
    ASSERT_FALSE(session.Open(FakeServer("silent-remove")));
    EXPECT_EQ(session.Run([&] { return session.engine.ftp_delete("data"); }), DomainError::FromErrno(ETIMEDOUT));
    EXPECT_NE(session.engine.ftp_server_message().find("did not answer"), std::string::npos)
        << session.engine.ftp_server_message();
    EXPECT_FALSE(session.engine.ftp_connected());
    StallTimeout.Set(60);
}

}  // namespace
