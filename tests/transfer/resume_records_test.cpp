/*
 * An interrupted MacBinary download leaves a partial file and a resume record, and the tests
 * follow that record through its stored form, a simulated restart and its removal. Records exist
 * twice: in the list returned by ResumeRecords and in the preferences, which are read back with an
 * outside tool. Resetting the defaults and calling LoadResumeRecords plays the part of a new run.
 * A download has to be closed with finish_download before its partial file is altered or resumed.
 */
#include "download_fixture.h"
#include "mac_formats.h"

#include "platform/user_defaults.h"
#include "system/local_files.h"
#include "transfer/resume_records.h"

#include <gmock/gmock.h>

#include <regex>
#include <set>

namespace {

using namespace transfer_test;
using ::testing::HasSubstr;
using ::testing::Not;

class ResumeRecordsTest : public DownloadTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first; then the stored entry is removed and written out before
        // loading, so that the list in memory and the preferences both start empty.
        DownloadTest::SetUp();
        Defaults().removeValue(kResumeDownloadRecordsKey);
        Defaults().synchronize();
        LoadResumeRecords();
    }

    static platform::UserDefaults& Defaults()
    {
        return platform::UserDefaults::Domain(platform::kApplicationDomain);
    }

    // The keys of "ResumeDownloadRecords" as plistutil reads the preferences file.
    static std::vector<std::string> StoredKeys()
    {
        const std::string xml = RunTool("plistutil -f xml -i '" + Defaults().filePath().string() + "'",
                                        "libplist-utils");
        const auto start = xml.find("<key>ResumeDownloadRecords</key>");
        std::vector<std::string> keys;
        // With no entry in the file there are no keys, which is how tests see that the last record
        // has gone.
        if (start == std::string::npos) return keys;
        // The first closing tag ends the section, which works because the entries are data or
        // strings and not nested dictionaries.
        const auto end = xml.find("</dict>", start);
        const std::string section = xml.substr(start, end - start);
        // Letters are accepted besides numbers so that an odd key such as "seven" is seen too.
        const std::regex key("<key>(-?[0-9A-Za-z]+)</key>");
        // The section begins with the entry's own name, which the pattern also matches, so it is
        // left out of the result.
        for (auto it = std::sregex_iterator(section.begin(), section.end(), key); it != std::sregex_iterator(); ++it)
            if ((*it)[1] != "ResumeDownloadRecords") keys.push_back((*it)[1]);
        return keys;
    }

    // A MacBinary download stopped in its data fork, with its record stored.
    std::unique_ptr<Downloader> InterruptedDownload(bool inUse)
    {
        auto d = std::make_unique<Downloader>();
        Begin(*d, "download.bin", true);
        FinishedFiles finished;
        // 4096 bytes: 128 of header, 3072 of padded data and 896 of padded resources. Stopping at
        // 1500 leaves 1372 of the 3000 data bytes received.
        mStream = MacBinary(SampleMacFile(3000, 800));
        EXPECT_EQ(Feed(*d, mStream.substr(0, 1500), 500, finished, false), 1);
        ResumeDownloadContext context{*d, "ftp://user@127.0.0.1/pub/download.bin", true, false,
                                      int64_t(mStream.size()), 7, 0, false};
        EXPECT_TRUE(UpdateResumeRecord(context, inUse));
        // The download is handed back still open; the caller decides whether to abort it or finish
        // it and keep the partial file.
        return d;
    }

    // The full stream, kept so that a test can send what follows the interruption and compare
    // sizes.
    std::string mStream;
};

TEST_F(ResumeRecordsTest, StoredFormRoundTripsAndDamagedFormsAreRefused)
{
    auto d = InterruptedDownload(true);
    ASSERT_EQ(ResumeRecords().size(), 1u);
    const RestartInfo& record = *ResumeRecords()[0];
    std::string stored;
    ASSERT_EQ(WriteRestartInfo(record, stored), 0);
    EXPECT_EQ(stored.substr(0, 4), "6TSR");
    RestartInfo read;
    ASSERT_EQ(ReadRestartInfo(stored, read), 0);
    EXPECT_EQ(read.bytes_received, 1500);
    // A code the status line also shows as MacBinary.
    EXPECT_EQ(read.format_code, 10);
    EXPECT_EQ(read.total_size, int64_t(mStream.size()));
    EXPECT_EQ(read.window_id, 7u);
    // The stored URL includes its terminating zero byte.
    EXPECT_EQ(read.url, std::string("ftp://user@127.0.0.1/pub/download.bin") + '\0');
    EXPECT_TRUE(read.partial_file && sameFSRef(*read.partial_file, *record.partial_file));
    EXPECT_EQ(read.download_state, record.download_state);

    std::string wrongTag = stored;
    // The same four letters in the opposite byte order must be refused.
    wrongTag.replace(0, 4, "RST6");
    RestartInfo untouched;
    EXPECT_EQ(ReadRestartInfo(wrongTag, untouched), kErrNotSavedState);
    EXPECT_EQ(ReadRestartInfo(stored.substr(0, stored.size() - 1), untouched), kErrNotSavedState)
        << "a counted part that runs past the end";
    d->abort_download();
}

TEST_F(ResumeRecordsTest, RecordsSurviveARestartAndKeepTheirKey)
{
    auto d = InterruptedDownload(true);
    const auto keys = StoredKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_NE(keys[0], "0");
    // A second refresh of the same download replaces the record under its key.
    ResumeDownloadContext context{*d, "ftp://user@127.0.0.1/pub/download.bin", true, false, 0, 7, 0, false};
    // Passing false marks the record as not in use, which is checked after the restart.
    ASSERT_TRUE(UpdateResumeRecord(context, false));
    EXPECT_EQ(StoredKeys(), keys);
    EXPECT_EQ(mReload->reloads, 2 + 1) << "two stores and the removal of the old record";
    EXPECT_EQ(mGlue->refreshes, 2 + 1);
    FinishedFiles kept;
    // Closes the download but keeps its partial file, which the resumed download goes on writing.
    d->finish_download(false, false, kept);

    // Discards the defaults held in memory, so the records below have to come from the preferences
    // file.
    platform::UserDefaults::ResetAllForTesting();
    LoadResumeRecords();
    ASSERT_EQ(ResumeRecords().size(), 1u);
    const RestartInfoPtr record = ResumeRecords()[0];
    EXPECT_EQ(std::to_string(record->record_key), keys[0]);
    EXPECT_EQ(record->in_use, 0);
    // The saved state inside the record resumes the download.
    Downloader resumed;
    ASSERT_EQ(resumed.restore_state(record->download_state), 0);
    FinishedFiles finished;
    // Continues at byte 1500, the count in the record; sending more or less would shift the rest
    // of the forks.
    const std::string rest = mStream.substr(size_t(record->bytes_received));
    ASSERT_EQ(resumed.download(rest.data(), int64_t(rest.size()), 0, true, finished), 0);
    ASSERT_EQ(finished.size(), 1u);
    // SampleMacFile gives the same bytes for the same sizes, so a fresh one can serve as the
    // expected data.
    EXPECT_EQ(ReadLocalFile(finished[0]).data, SampleMacFile(3000, 800).data);
    RemoveResumeRecord(*record->partial_file);
    EXPECT_TRUE(StoredKeys().empty());
}

// A record stored by a refresh while its download ran (or left so by a
// crash) names a window of the earlier run: loaded, it is free to resume.
TEST_F(ResumeRecordsTest, ARecordStoredWhileItsDownloadRanIsFreeAfterARestart)
{
    auto d = InterruptedDownload(true);
    ASSERT_EQ(ResumeRecords().size(), 1u);
    EXPECT_EQ(ResumeRecords()[0]->in_use, 1);
    FinishedFiles kept;
    d->finish_download(false, false, kept);

    platform::UserDefaults::ResetAllForTesting();
    LoadResumeRecords();
    ASSERT_EQ(ResumeRecords().size(), 1u);
    // Loading clears the mark and the window number in the list in memory, since that window
    // belonged to the earlier run.
    EXPECT_EQ(ResumeRecords()[0]->in_use, 0);
    EXPECT_EQ(ResumeRecords()[0]->window_id, 0u);
    EXPECT_EQ(GetResumeDownloadRecords()[0]->in_use, 1) << "the stored entry itself is left as it was";
    RemoveResumeRecord(*ResumeRecords()[0]->partial_file);
}

TEST_F(ResumeRecordsTest, StaleEntriesDisappearOnTheNextRead)
{
    for (const char* change : {"type", "truncated", "deleted"}) {
        SCOPED_TRACE(change);
        auto d = InterruptedDownload(true);
        // Copied out of the record, because the file is still needed after the download is closed.
        Utilities::FileRef partial = *ResumeRecords()[0]->partial_file;
        FinishedFiles kept;
        d->finish_download(false, false, kept);
        // The creator stays the same, so the changed type alone makes the entry stale.
        if (std::string(change) == "type") partial.SetCreatorAndType(kPartialFileCreator, 0x54455854);  // 'TEXT'
        // 10 bytes are fewer than the 1500 the record says were received.
        if (std::string(change) == "truncated") std::filesystem::resize_file(partial.GetPath(), 10);
        if (std::string(change) == "deleted") std::filesystem::remove(partial.GetPath());
        // Changing the file does not touch the preferences; the entry goes when
        // GetResumeDownloadRecords reads it.
        ASSERT_EQ(StoredKeys().size(), 1u);
        EXPECT_TRUE(GetResumeDownloadRecords().empty());
        EXPECT_TRUE(StoredKeys().empty()) << "the stale entry is removed from the preferences";
        // Empties the list in memory as well, so that in the next round its first record is the
        // new one.
        LoadResumeRecords();
    }
}

TEST_F(ResumeRecordsTest, OddEntriesAreSkippedOrDroppedButNeverLoaded)
{
    auto d = InterruptedDownload(true);
    const std::string good = *StoredKeys().begin();
    // A genuine stored value is reused under other keys, so that the key or the kind of value
    // decides each outcome.
    const auto goodValue = platform::As<platform::Dictionary>(Defaults().copyValue(kResumeDownloadRecordsKey))->find(good);
    platform::DictionaryBuilder odd;
    odd.set("-32768", goodValue);                     // a valid key
    odd.set("seven", goodValue);                      // not a number: skipped, kept
    odd.set("12", platform::MakeString("not data"));  // not data: dropped
    Defaults().setValue(kResumeDownloadRecordsKey, odd.build());
    Defaults().synchronize();
    const auto records = GetResumeDownloadRecords();
    ASSERT_EQ(records.size(), 1u);
    // The key is taken from the dictionary entry, not from the data, which was first stored under
    // another key. -32768 is the lowest 16-bit value.
    EXPECT_EQ(records[0]->record_key, -32768);
    const auto keys = StoredKeys();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), (std::set<std::string>{"-32768", "seven"}));

    Defaults().setValue(kResumeDownloadRecordsKey, platform::Array::Create({platform::MakeString("x")}));
    Defaults().synchronize();
    EXPECT_TRUE(GetResumeDownloadRecords().empty());
    EXPECT_TRUE(platform::As<platform::Array>(Defaults().copyValue(kResumeDownloadRecordsKey)))
        << "an array is left as it is";
    d->abort_download();
}

TEST_F(ResumeRecordsTest, NewKeysAreNeverZeroNorReused)
{
    std::set<int16_t> used;
    for (int i = 0; i < 300; ++i) {
        // Set to zero each time, so a call that failed to assign a key would be caught below.
        int16_t key = 0;
        // StoredKeys looks at the names of the entries, so contents as short as "x" are enough
        // here.
        ASSERT_EQ(AddResumeDownloadRecord("x", 0, key), 0);
        EXPECT_NE(key, 0);
        EXPECT_TRUE(used.insert(key).second) << "key " << key << " handed out twice";
    }
    const auto keys = StoredKeys();
    EXPECT_EQ(keys.size(), 300u);
    EXPECT_THAT(keys, Not(::testing::Contains("0")));
}

TEST_F(ResumeRecordsTest, AFailedDownloadKeepsNoRecordAndItsFileGoes)
{
    Downloader d;
    Begin(d, "broken.hqx", false);
    FinishedFiles finished;
    std::string stream = ThroughMacutilsBinHex(SampleMacFile(2000, 100), test_support::MakeScratchFolder("mu"));
    // Counted from the first colon, so the changed bit falls in the encoded data and not in any
    // text before it.
    stream[stream.find(':') + 300] ^= 1;
    EXPECT_EQ(Feed(d, stream, 200, finished), kErrBinHexCorrupt);
    ResumeDownloadContext context{d, "ftp://127.0.0.1/broken.hqx", false, false, 0, 3, 0, false};
    EXPECT_FALSE(UpdateResumeRecord(context, false)) << "the engine deletes the partial file";
    EXPECT_TRUE(ResumeRecords().empty());
    d.abort_download();
}

}  // namespace
