/*
 * Feeds encoded Mac files to the downloader and checks the forks, type, creator and name that come
 * out, or the error for damaged input. Streams come from outside tools where a test has one and
 * from hand-built bytes otherwise. Good streams go through ExpectDecodesTo, which repeats the
 * download at several chunk sizes; bad ones go straight to Download and are judged by its result
 * code. The last test covers what happens to file names that the stream itself supplies.
 */
#include "download_fixture.h"
#include "mac_formats.h"

#include "transfer/format_codes.h"

#include <gmock/gmock.h>

namespace {

using namespace transfer_test;
using ::testing::HasSubstr;

class DecodersTest : public DownloadTest {
protected:
    // Decodes the stream in chunks of each size and checks that the decoded
    // file equals the source every time.
    void ExpectDecodesTo(const std::string& stream, bool binary, const MacFile& source, int expectedFormat)
    {
        // Chunks of 1 split every multi-byte field across calls, while stream.size() delivers
        // header, forks and trailer in a single call. A decoder that loses its place between calls
        // fails at the small sizes.
        for (size_t chunk : {size_t(1), size_t(7), size_t(128), size_t(4096), stream.size()}) {
            SCOPED_TRACE("chunks of " + std::to_string(chunk));
            // A fresh folder per size keeps the decoded name free. In a shared folder the second
            // round would meet the first round's file and come out under a numbered name, so the
            // lookup by source.name would fail.
            const auto folder = test_support::MakeScratchFolder("chunk" + std::to_string(chunk));
            mFolder.emplace(folder.string(), false);
            mGlue->formats.clear();
            OSErr result = -1;
            const FinishedFiles finished = Download(stream, chunk, binary, &result, "download.txt");
            ASSERT_EQ(result, 0);
            ASSERT_FALSE(mGlue->formats.empty());
            EXPECT_EQ(mGlue->formats.back(), expectedFormat);
            // Looked up by name rather than by position, so the check does not depend on how many
            // files the download hands on or in what order.
            const auto decoded = std::find_if(finished.begin(), finished.end(),
                                              [&](const auto& f) { return f.GetName() == source.name; });
            ASSERT_NE(decoded, finished.end()) << "the decoded file is handed on under its own name";
            const LocalFile file = ReadLocalFile(*decoded);
            EXPECT_EQ(file.data, source.data);
            EXPECT_EQ(file.rsrc, source.rsrc);
            EXPECT_EQ(file.type, source.type);
            EXPECT_EQ(file.creator, source.creator);
        }
    }
};

TEST_F(DecodersTest, MacBinaryWrittenByHfsutilsDecodesToTheSourceFile)
{
    const MacFile source = SampleMacFile();
    const std::string stream = ThroughHfsVolume(source, test_support::MakeScratchFolder("hfs"), "-m");
    ExpectDecodesTo(stream, true, source, kFormatMacBinary);
}

TEST_F(DecodersTest, BinHexWrittenByHfsutilsDecodesToTheSourceFile)
{
    const MacFile source = SampleMacFile();
    const std::string stream = ThroughHfsVolume(source, test_support::MakeScratchFolder("hfs"), "-b");
    ExpectDecodesTo(stream, false, source, kFormatBinHex);
}

TEST_F(DecodersTest, BinHexWrittenByMacutilsDecodesToTheSourceFile)
{
    const MacFile source = SampleMacFile(3000, 900);
    const std::string stream = ThroughMacutilsBinHex(source, test_support::MakeScratchFolder("macutils"));
    ExpectDecodesTo(stream, false, source, kFormatBinHex);
}

TEST_F(DecodersTest, AppleSingleThatUnarReadsDecodesToTheSourceFile)
{
    const MacFile source = SampleMacFile();
    const auto folder = test_support::MakeScratchFolder("unar");
    test_support::WriteFile(folder / "sample.as", AppleSingle(source));
    // The outside judge: unar finds the same data fork in our fixture.
    RunTool("cd '" + folder.string() + "' && unar -q -o out sample.as >/dev/null", "unar");
    EXPECT_EQ(test_support::ReadFile(folder / "out" / source.name), source.data);
    ExpectDecodesTo(AppleSingle(source), true, source, kFormatAppleSingle);
}

TEST_F(DecodersTest, MacHostStreamDecodesWithItsComment)
{
    const MacFile source = SampleMacFile(700, 300);
    std::string stream("\xFE" "Mac", 4);
    // Fixed part of the header: 4 bytes of magic, 4 zeros, type, creator and 8 zeros, 24 bytes in
    // all. The name follows behind its length byte, then both forks, each behind a 4-byte
    // big-endian length.
    stream += std::string(4, '\0') + source.type + source.creator + std::string(8, '\0');
    stream += char(source.name.size()) + source.name;
    stream = AppendBE(stream, source.data.size(), 4) + source.data;
    stream = AppendBE(stream, source.rsrc.size(), 4) + source.rsrc;
    stream += std::string(10, '\0');
    const std::string comment(200, 'c');  // a length byte of 200 is 200 bytes
    // Where char is signed this byte is -56, so a decoder must read it as unsigned to get 200.
    stream += char(200) + comment + "EOF";
    ExpectDecodesTo(stream, true, source, kFormatMacHost);
    OSErr result = 0;
    // The size is raised by one so that the extra byte arrives in the same call as the valid
    // trailer.
    Download(stream + "x", stream.size() + 1, true, &result);
    EXPECT_EQ(result, kErrNotMacHost) << "data after \"EOF\"";
}

TEST_F(DecodersTest, BinHexDataForkCRCMismatchStopsWithTheTranscriptLine)
{
    const MacFile source = SampleMacFile(3000, 900);
    std::string stream = ThroughMacutilsBinHex(source, test_support::MakeScratchFolder("macutils"));
    // A character well inside the data fork, changed to another of the alphabet.
    const size_t at = stream.find(':') + 400;
    // Swapping in a fixed letter could leave the stream as it was, so an 'a' already there becomes
    // 'b'. At 6 bits a character, 400 characters are roughly 300 decoded bytes, which is past the
    // header.
    stream[at] = stream[at] == 'a' ? 'b' : 'a';
    // Emptied first so that the lines matched below can come only from this download.
    ClearTranscript();
    OSErr result = 0;
    Download(stream, 64, false, &result);
    EXPECT_EQ(result, kErrBinHexCorrupt);
    EXPECT_THAT(TranscriptText(), HasSubstr("Binhex data fork CRC is "));
    EXPECT_THAT(TranscriptText(), HasSubstr(", should be "));
}

TEST_F(DecodersTest, StreamsThatEndEarlyGiveTheirFormatsError)
{
    const MacFile source = SampleMacFile(1000, 300);
    const std::string macBinary = MacBinary(source);
    const std::string appleSingle = AppleSingle(source);
    struct Case {
        const char* what;
        std::string stream;
        bool binary;
        OSErr expected;
    } cases[] = {
        {"MacBinary", macBinary.substr(0, 600), true, kErrMacBinaryEndedEarly},
        {"AppleSingle", appleSingle.substr(0, 600), true, kErrNotAppleSingle},
        {"AppleSingle with data after its end", appleSingle + "x", true, kErrNotAppleSingle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OSErr result = 0;
        Download(c.stream, 100, c.binary, &result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(DecodersTest, MalformedAppleSingleDescriptorsAreRefused)
{
    const MacFile source = SampleMacFile(100, 50);
    const std::string good = AppleSingle(source);
    // Descriptor i of the fixture starts at 26 + 12 i: id, offset, length.
    std::string overlapping = good;
    // Writes to byte 66, the offset field of descriptor 3 (26 + 36 + 4). The new value, 74, is the
    // first byte after that descriptor.
    PutBE(overlapping, 26 + 12 * 3 + 4, 26 + 12 * 4, 4);  // the data fork starts inside the name entry...
    std::string backwards = good;
    // Byte 30 is the offset field of descriptor 0; an offset of 10 lies within the 26 bytes before
    // the descriptors.
    PutBE(backwards, 26 + 4, 10, 4);  // ...the name inside the header
    std::string longComment = good;
    PutBE(longComment, 26, 4, 4);       // the name entry becomes a comment
    PutBE(longComment, 26 + 8, 300, 4);  // of 300 bytes
    // The explicit length is needed because the literal begins with a zero byte and would
    // otherwise give an empty string.
    std::string nine("\x00\x05\x16\x00\x00\x02\x00\x00", 8);
    nine += std::string(16, '\0');
    nine = AppendBE(nine, 9, 2);
    // The descriptors end at 26 + 9 * 12 = 134 and the filler brings the stream to 234 bytes.
    // Entries of one byte at offsets 200 to 208 therefore lie inside it without overlapping, so
    // the refusal cannot be put down to a bad range.
    for (int i = 0; i < 9; ++i) nine = AppendBE(AppendBE(AppendBE(nine, 1, 4), 200 + i, 4), 1, 4);
    nine += std::string(100, 'x');
    for (const auto& [what, stream] : {std::pair{"overlapping", overlapping}, std::pair{"backwards", backwards},
                                        std::pair{"long comment", longComment}, std::pair{"nine kept", nine}}) {
        SCOPED_TRACE(what);
        OSErr result = 0;
        Download(stream, stream.size(), true, &result);
        EXPECT_EQ(result, kErrNotAppleSingle);
    }
}

TEST_F(DecodersTest, NamesFromTheStreamNeverReplaceAFile)
{
    test_support::WriteFile(mFolderPath / "Sample File", "precious");
    MacFile source = SampleMacFile(300, 0);
    Downloader d;
    // Even with replace set, the name found inside the stream must not overwrite an existing file;
    // the decoded file takes the next free name instead.
    Begin(d, "download.bin", true, /*replace*/ true);
    FinishedFiles finished;
    ASSERT_EQ(Feed(d, MacBinary(source), 4096, finished), 0);
    d.finish_download(false, true, finished);
    EXPECT_EQ(test_support::ReadFile(mFolderPath / "Sample File"), "precious");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].GetName(), "Sample File 1");

    struct Case {
        std::string name;
        // A slash cannot stand in a local file name and becomes a colon. Names that cannot be used
        // at all, such as ".." or one with a control character, give way to the name the download
        // was begun with.
        std::string local;
    } cases[] = {{"a/b", "a:b"}, {"..", "download.bin"}, {std::string("x\x01y"), "download.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = test_support::MakeScratchFolder("names");
        mFolder.emplace(folder.string(), false);
        source.name = c.name;
        FinishedFiles files = Download(MacBinary(source), 4096, true);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].GetName(), c.local);
        // Guards against a stream name that steers the file out of the download folder.
        EXPECT_EQ(files[0].GetParent().GetPath(), folder.string());
    }
}

}  // namespace
