/*
 * Downloads are run from start to finish through the fixture's Begin, Feed and Download helpers,
 * and the tests then compare the resulting files, the formats reported to mGlue and the requests
 * it received. Streams are cut into chunks of chosen sizes, because a line end, a header or an
 * encoded part may straddle two calls. Most tests use Download for a whole transfer; those that
 * look at a half-done or unfinished state drive a Downloader themselves, in the order begin, data,
 * then finish or abort. mFolder, mGlue and mTypes are shared within a test, so loops clear or
 * replace what an earlier round left there.
 */
#include "download_fixture.h"
#include "mac_formats.h"

#include "prefs/preferences_table.h"
#include "system/local_files.h"
#include "transfer/format_codes.h"

namespace {

using namespace transfer_test;

class TextDownloadTest : public DownloadTest {
protected:
    void TearDown() override
    {
        // The line-end test leaves the setting at 3, its last case. It is put back to 2 here so
        // that later tests do not inherit that style.
        NewLineStyle.Set(2);
        DownloadTest::TearDown();
    }
};

TEST_F(TextDownloadTest, EveryLineEndBecomesOneOfTheChosenStyleWhateverTheChunks)
{
    // Holds a lone CR, a CRLF, a lone LF and two CRs in a row. CRLF must count as one line end,
    // while CR CR is two and keeps its empty line.
    const std::string text = "one\rtwo\r\nthree\nfour\r\rfive\r\n";
    struct Case {
        short style;
        std::string expected;
    } cases[] = {
        {1, "one\rtwo\rthree\rfour\r\rfive\r"},
        {2, "one\ntwo\nthree\nfour\n\nfive\n"},
        {3, "one\r\ntwo\r\nthree\r\nfour\r\n\r\nfive\r\n"},
    };
    for (const auto& c : cases) {
        NewLineStyle.Set(c.style);
        // The first CRLF has its CR at index 7 and its LF at index 8, so chunks of 1, 2, 4 and 8
        // bytes split it between two calls. A converter that forgot the CR would then write two
        // line ends.
        for (size_t chunk = 1; chunk <= 8; ++chunk) {
            SCOPED_TRACE("style " + std::to_string(c.style) + ", chunks of " + std::to_string(chunk));
            // A folder for each style and chunk size keeps the 24 downloads of "notes.txt" from
            // meeting one another's files.
            mFolder.emplace(test_support::MakeScratchFolder("s" + std::to_string(c.style) + "c" +
                                                            std::to_string(chunk)).string(),
                            false);
            // Starts as a failure value, so a 0 afterwards must have been written by the download.
            OSErr result = -1;
            const FinishedFiles finished = Download(text, chunk, false, &result, "notes.txt");
            ASSERT_EQ(result, 0);
            ASSERT_EQ(finished.size(), 1u);
            EXPECT_EQ(test_support::ReadFile(finished[0].GetPath()), c.expected);
        }
    }
}

TEST_F(TextDownloadTest, BinHexBetweenParagraphsIsDecodedBesideTheText)
{
    const MacFile source = SampleMacFile(2000, 700);
    const std::string binhex = ThroughMacutilsBinHex(source, test_support::MakeScratchFolder("macutils"));
    // Whatever the tool prints ahead of the first colon is cut off, so the text around the encoded
    // part is exactly what the test wrote.
    const std::string stream = "First paragraph.\n\n" + binhex.substr(binhex.find(':')) + "\nLast paragraph.\n";
    const FinishedFiles finished = Download(stream, 50, false, nullptr, "mail.txt");
    ASSERT_EQ(finished.size(), 2u);
    // Both files are looked up by name, so the test does not depend on the order in which they
    // finish.
    const auto text = std::find_if(finished.begin(), finished.end(), [](auto& f) { return f.GetName() == "mail.txt"; });
    ASSERT_NE(text, finished.end());
    // Three line ends in a row: two written ahead of the encoded part and one left after it.
    EXPECT_EQ(test_support::ReadFile(text->GetPath()), "First paragraph.\n\n\nLast paragraph.\n");
    const auto decoded = std::find_if(finished.begin(), finished.end(),
                                      [&](auto& f) { return f.GetName() == source.name; });
    ASSERT_NE(decoded, finished.end());
    EXPECT_EQ(ReadLocalFile(*decoded).rsrc, source.rsrc);
    EXPECT_EQ(mGlue->formats.back(), kFormatBinHex) << "the status line switches to BinHex";
}

TEST_F(TextDownloadTest, BinHexOnlyDownloadWithoutBinHexMakesNoFile)
{
    Downloader d;
    Begin(d, "plain.txt", false, false, /*mayDiscardText*/ true);
    FinishedFiles finished;
    EXPECT_EQ(Feed(d, "just text\n", 3, finished), 0);
    d.finish_download(false, true, finished);
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(std::filesystem::is_empty(mFolderPath));
    std::optional<Utilities::FileRef> file;
    // No file was made, so there is none to hand out and the call answers -50.
    EXPECT_EQ(d.get_download_fsref(file), -50);
}

TEST_F(TextDownloadTest, ShortBinaryDownloadsAreExaminedOnceWhenComplete)
{
    // A MacBinary header takes 128 bytes. In chunks of 64 the first stream reaches that length
    // just as it ends, and the 40-byte one never does, so the format has to be settled at the end
    // of the data.
    for (const std::string& stream : {std::string(128, 'b'), std::string(40, 'b')}) {
        SCOPED_TRACE(stream.size());
        mGlue->formats.clear();
        mFolder.emplace(test_support::MakeScratchFolder("n" + std::to_string(stream.size())).string(), false);
        const FinishedFiles finished = Download(stream, 64, true);
        // The whole list is compared, so reporting the format a second time would fail as well;
        // this is why it is cleared for each round.
        EXPECT_EQ(mGlue->formats, std::vector<short>{kFormatBinary});
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(test_support::ReadFile(finished[0].GetPath()), stream);
    }
}

TEST_F(TextDownloadTest, MacBinaryHeaderWithA32ByteNameIsPlainData)
{
    MacFile source = SampleMacFile(300, 100);
    // The name is changed before MacBinary builds the header, so the CRC matches and the name
    // length of 32 is what disqualifies it. The file written is therefore the entire 640-byte
    // stream: 128 of header, 384 of padded data and 128 of padded resources.
    source.name = std::string(32, 'n');
    const std::string stream = MacBinary(source);
    const FinishedFiles finished = Download(stream, 4096, true, nullptr, "odd.bin");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].GetName(), "odd.bin");
    EXPECT_EQ(test_support::ReadFile(finished[0].GetPath()), stream);
}

TEST_F(TextDownloadTest, ReplacingDownloadTakesTheOldFilesPlaceOnlyWhenComplete)
{
    const auto target = mFolderPath / "report.txt";
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "completed" : "abandoned");
        // Written anew in both rounds, so each starts from the same old contents.
        test_support::WriteFile(target, "old contents");
        Downloader d;
        Begin(d, "report.txt", true, /*replace*/ true);
        FinishedFiles finished;
        // With the last argument false the stream is left open, and the result is 1 instead of the
        // 0 of a completed download.
        ASSERT_EQ(Feed(d, std::string(300, 'n'), 100, finished, false), 1);
        std::optional<Utilities::FileRef> partial;
        ASSERT_EQ(d.get_download_fsref(partial), 0);
        EXPECT_NE(partial->GetPath(), target.string()) << "the download writes a file beside the target";
        EXPECT_EQ(partial->GetType(), kPartialFileType);
        EXPECT_EQ(partial->GetCreator(), kPartialFileCreator);
        EXPECT_EQ(test_support::ReadFile(target), "old contents");
        if (complete) {
            // An empty block with the end flag set completes the download without adding bytes;
            // the target is compared after finish_download.
            ASSERT_EQ(d.download("", 0, 0, true, finished), 0);
            d.finish_download(false, true, finished);
            EXPECT_EQ(test_support::ReadFile(target), std::string(300, 'n'));
        } else {
            d.abort_download();
            EXPECT_EQ(test_support::ReadFile(target), "old contents");
        }
        // Counts the folder's entries: the target itself must be the one that remains, after
        // completion and after an abort alike.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolderPath), {}), 1)
            << "no temporary file is left beside it";
    }
}

TEST_F(TextDownloadTest, CompletionTakesTypeAndDatesAndNeverOpensARunnableFile)
{
    const int64_t serverTime = 3786825600;  // 2024-01-01, seconds since 1904
    struct Case {
        std::string name;
        std::string contents;
        // The expected postFlag. Opening is requested for every case, so a false here means the
        // engine withdrew the request. "tool" has no suffix; its first line is what marks it as a
        // script.
        bool opened;
    } cases[] = {
        {"notes.txt", "plain words\n", true},
        {"start.desktop", "[Desktop Entry]\nExec=evil\n", false},
        {"tool", "#!/bin/sh\necho hi\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mGlue->requests.clear();
        Downloader d;
        d.begin_download(c.name.c_str(), nullptr, true, false, false, mFolder, 0, /*post*/ true, true);
        FinishedFiles finished;
        ASSERT_EQ(d.download(c.contents.data(), int64_t(c.contents.size()), uint64_t(serverTime), true, finished),
                  0);
        d.finish_download(false, true, finished);
        ASSERT_EQ(mGlue->requests.size(), 1u);
        EXPECT_EQ(mGlue->requests[0].postFlag, c.opened);
        EXPECT_EQ(mGlue->requests[0].name, c.name);
        const Utilities::FileRef file = mGlue->requests[0].file;
        EXPECT_EQ(file.GetType(), 0u) << "the partial-file type is gone";
        EXPECT_EQ(getContentModTime(file), serverTime);
    }
    // This list is not cleared between rounds, so three entries mean one question per download.
    EXPECT_EQ(mTypes->namesAsked.size(), 3u) << "the type is chosen by the file's name";
}

// A complete download's Finder information holds no trace of the partial
// file: every byte is zero, with or without a type chosen for its name.
TEST_F(TextDownloadTest, CompletionClearsThePartialFilesFinderInformation)
{
    const std::string contents(5000, 'b');
    // The first round offers no type for the name, the second offers one; the expected result is
    // the same.
    const std::vector<std::optional<DownloadTypeChoice>> choices = {std::nullopt,
                                                                    DownloadTypeChoice{"public.data", std::nullopt}};
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(i);
        mGlue->requests.clear();
        mTypes->typeForNames = choices[i];
        // Both rounds write into the same folder, so the names must differ.
        const std::string name = "file" + std::to_string(i);
        Download(contents, 1024, true, nullptr, name);
        ASSERT_EQ(mGlue->requests.size(), 1u);
        const Utilities::FileRef file = mGlue->requests[0].file;
        FinderInfoBytes info{};
        ASSERT_EQ(GetFileFinderInfo(file.GetPath(), info), 0);
        EXPECT_EQ(info, FinderInfoBytes{});
        EXPECT_EQ(test_support::ReadFile(file.GetPath()), contents);
    }
}

}  // namespace
