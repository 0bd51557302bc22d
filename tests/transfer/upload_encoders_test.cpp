/*
 * Encodes small local files with the upload code and checks the bytes in three ways: against
 * literal layouts, by feeding them to the download code, and by handing them to outside
 * command-line tools. The fixture extends the download tests, so a test can encode a file made in
 * mSource and decode the stream into mFolder. Tests that care how the output is divided into steps
 * call EncodeSteps; the others compare the joined stream from Encode. The last test calls upload
 * directly on a record it fills by hand.
 */
#include "upload_fixture.h"

#include "download_fixture.h"
#include "system/apple_double.h"
#include "transfer/format_codes.h"

#include <gmock/gmock.h>

namespace {

using namespace transfer_test;
using ::testing::HasSubstr;

class UploadEncodersTest : public DownloadTest {
protected:
    Utilities::FileRef File(const MacFile& file) { return MakeLocalFile(mSource, file); }
    // The initializer order is name, type, creator, data, resource fork. With an empty type
    // MakeLocalFile sets no Finder information.
    Utilities::FileRef File(const std::string& name, const std::string& data) { return File({name, "", "", data, ""}); }

    // Our own decoder reads the stream back into the source file.
    void ExpectDecodesTo(const std::string& stream, bool binary, const MacFile& source)
    {
        const auto folder = test_support::MakeScratchFolder("decoded");
        // mFolder belongs to the download fixture and has to be set before Download runs below.
        mFolder.emplace(folder.string(), false);
        // Starting at -1 makes a Download that stores no result fail the check that follows.
        OSErr result = -1;
        const FinishedFiles finished = Download(stream, 4096, binary, &result, "download.bin");
        // An ASSERT here leaves this helper but not the calling test, so a loop over formats goes
        // on with its next case.
        ASSERT_EQ(result, 0);
        const auto decoded = std::find_if(finished.begin(), finished.end(),
                                          [&](const auto& f) { return f.GetName() == source.name; });
        // Guards the dereferences of decoded below; the iterator is end() when no finished file
        // has the source's name.
        ASSERT_NE(decoded, finished.end());
        const LocalFile file = ReadLocalFile(*decoded);
        EXPECT_EQ(file.data, source.data);
        EXPECT_EQ(file.rsrc, source.rsrc);
        EXPECT_EQ(file.type, source.type);
        EXPECT_EQ(file.creator, source.creator);
    }

    std::filesystem::path mSource = test_support::MakeScratchFolder("source");
};

TEST_F(UploadEncodersTest, TextLineEndsConvertWithACarriageReturnSplitAcrossSteps)
{
    // Holds one of each line end: LF at index 1, a lone CR at 3, and a CR LF pair at 5 and 6. Each
    // must give exactly one line end, so the pair may not turn into two. Style 3 grows the 7 bytes
    // to 9, styles 1 and 2 shrink them to 6, and style 0 leaves them alone.
    const std::string input = "a\nb\rc\r\n";
    const auto file = File("lines.txt", input);
    const struct {
        int16_t eol;
        std::string expected;
    } cases[] = {{1, "a\rb\rc\r"}, {2, "a\nb\nc\n"}, {3, "a\r\nb\r\nc\r\n"}, {0, input}};
    for (const auto& c : cases) {
        // Small capacities end reads on each CR in turn.
        for (int64_t capacity : {4, 5, 6, 7, 8, 9, 10, 12, 16, 4096}) {
            SCOPED_TRACE("style " + std::to_string(c.eol) + ", capacity " + std::to_string(capacity));
            EXPECT_EQ(Encode(file, kFormatText, capacity, c.eol), c.expected);
        }
    }
    // A CR at the end of the file has no next byte to show whether it starts a CR LF pair, so the
    // encoder must settle it when the input runs out.
    EXPECT_EQ(Encode(File("cr", "x\r"), kFormatText, 4096, 3), "x\r\n") << "a final CR is converted";
    EXPECT_EQ(Encode(File("empty", ""), kFormatText, 4096, 3), "");
}

TEST_F(UploadEncodersTest, MacBinaryOfAnEmptyFileIsTheHeaderThenTwoEmptySteps)
{
    const auto steps = EncodeSteps(File({"Empty", "TEXT", "ttxt", "", ""}), kFormatMacBinaryIII, 4096);
    ASSERT_EQ(steps.result, 0);
    // The two forks take a step each even when they hold nothing, so a caller must accept a step
    // of length 0 that is not the last.
    ASSERT_EQ(steps.steps.size(), 3u);
    EXPECT_EQ(steps.steps[1], "");
    EXPECT_EQ(steps.steps[2], "");
    const std::string& h = steps.steps[0];
    ASSERT_EQ(h.size(), 128u);
    // Byte 1 is the length of the name and the name follows it. The literal is split because
    // "\x05Empty" would take the E as a further hex digit.
    EXPECT_EQ(h.substr(1, 6), "\x05" "Empty");
    EXPECT_EQ(h.substr(65, 8), "TEXTttxt");
    EXPECT_EQ(h.substr(102, 4), "mBIN");
    EXPECT_EQ(uint8_t(h[122]), 130);
    EXPECT_EQ(uint8_t(h[123]), 129);
    // The CRC is stored high byte first and covers bytes 0 to 123, so it has to be computed after
    // every other field checked here is in place.
    EXPECT_EQ(uint16_t(uint8_t(h[124]) << 8 | uint8_t(h[125])), Crc16(h.substr(0, 124)));
}

TEST_F(UploadEncodersTest, MacBinaryPadsTheLastBytesOfAForkInTheSameStep)
{
    const auto steps = EncodeSteps(File("odd", std::string(129, 'd')), kFormatMacBinaryIII, 4096);
    ASSERT_EQ(steps.result, 0);
    ASSERT_GE(steps.steps.size(), 2u);
    // MacBinary pads a fork to a multiple of 128: 129 data bytes need 127 zeros to reach 256. The
    // padding must come in the step that delivers the last data byte, not in one of its own.
    EXPECT_EQ(steps.steps[1], std::string(129, 'd') + std::string(127, '\0'));
}

TEST_F(UploadEncodersTest, AppleSingleWithoutResourceForkPutsTheDataAfterTheComment)
{
    const std::string out = Encode(File("AS", "data!"), kFormatAppleSingle);
    // Reads a big-endian 32-bit number. The uint8_t casts keep a char of 0x80 or more from being
    // sign-extended into the higher bytes.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(out[at])) << 24 | uint32_t(uint8_t(out[at + 1])) << 16 |
               uint32_t(uint8_t(out[at + 2])) << 8 | uint8_t(out[at + 3]);
    };
    // The header is 26 bytes and six entries of 12 bytes follow, which gives 98. The name "AS"
    // adds 2, the fixed-size parts 48 and the data 5, 153 in all.
    ASSERT_EQ(out.size(), 98u + 2 + 48 + 5);
    EXPECT_EQ(be32(0), 0x00051600u);
    EXPECT_EQ(be32(4), 0x00020000u);
    // An entry is an id, an offset and a length of 4 bytes each, so entry n starts at 26 + n * 12,
    // with its offset at +4 and its length at +8.
    EXPECT_EQ(be32(26 + 4 * 12), 2u);      // the resource fork entry
    EXPECT_EQ(be32(26 + 4 * 12 + 8), 0u);  // has length 0
    // Entry 5 is the data fork, placed last. Its offset is 98 + 2 + 48 = 148, and the five bytes
    // from there end the file at 153.
    EXPECT_EQ(be32(26 + 5 * 12 + 4), 98u + 2 + 48);
    EXPECT_EQ(out.substr(out.size() - 5), "data!");
}

TEST_F(UploadEncodersTest, BinHexOfAnEmptyFileIsOneShortLine)
{
    const std::string out = Encode(File("e", ""), kFormatBinHex);
    const std::string headerLine = "(This file must be converted with BinHex 4.0)\r\n\r\n:";
    ASSERT_THAT(out, ::testing::StartsWith(headerLine));
    // The closing colon and a line end are the 3 added to the size below; the opening colon is
    // already counted in headerLine.
    EXPECT_THAT(out, ::testing::EndsWith(":\r\n"));
    // 1 + 1 + 1 + 8 + 2 + 4 + 4 + 2 header bytes and two CRCs: 27 bytes, 36 characters.
    EXPECT_EQ(out.size(), headerLine.size() + 36 + 3);
    const auto folder = test_support::MakeScratchFolder("hexbin");
    test_support::WriteFile(folder / "e.hqx", out);
    RunTool("cd '" + folder.string() + "' && hexbin -3 e.hqx", "macutils");
    EXPECT_EQ(test_support::ReadFile(folder / "e.data"), "");
    EXPECT_EQ(test_support::ReadFile(folder / "e.rsrc"), "");
}

TEST_F(UploadEncodersTest, OurDecodersReadOurEncodersBack)
{
    // A resource fork over 4 KB lives in the AppleDouble sidecar on ext4.
    MacFile source = SampleMacFile(9000, 6000);
    const auto file = File(source);
    // Without this check the test could pass without ever reading a fork from a sidecar.
    ASSERT_TRUE(std::filesystem::exists(mSource / ("._" + source.name))) << "the fork is kept in its sidecar";
    // At 4096 the 9000 data bytes need at least three steps; at 65536 a whole fork fits into one.
    // 4608 is a multiple of 128 but not of 4096, so the steps end at other places in the forks.
    for (int64_t capacity : {4096, 4608, 65536}) {
        for (const auto& [format, binary] : {std::pair{kFormatMacBinaryIII, true}, std::pair{kFormatBinHex, false},
                                             std::pair{kFormatAppleSingle, true}}) {
            SCOPED_TRACE("format " + std::to_string(format) + ", capacity " + std::to_string(capacity));
            ExpectDecodesTo(Encode(file, int16_t(format), capacity), binary, source);
        }
    }
}

TEST_F(UploadEncodersTest, OutsideToolsAcceptOurMacintoshFormats)
{
    const MacFile source = SampleMacFile(9000, 6000);
    const auto file = File(source);
    const auto folder = test_support::MakeScratchFolder("tools");
    const std::string dir = folder.string();
    test_support::WriteFile(folder / "s.bin", Encode(file, kFormatMacBinaryIII));
    test_support::WriteFile(folder / "s.hqx", Encode(file, kFormatBinHex));
    test_support::WriteFile(folder / "s.as", Encode(file, kFormatAppleSingle));

    // hfsutils imports MacBinary (-m) and BinHex (-b) onto an HFS volume.
    for (const char* mode : {"-m s.bin", "-b s.hqx"}) {
        SCOPED_TRACE(mode);
        // HOME is set for the whole inner shell because hfsutils remembers the mounted volume in a
        // file there. Removing v.hfs and data.out first keeps the second mode from passing on the
        // first one's output. hcopy -r copies the data fork back unchanged.
        const std::string listing =
            RunTool("cd '" + dir + "' && HOME='" + dir + "' sh -c 'rm -f v.hfs data.out && dd if=/dev/zero of=v.hfs" +
                        " bs=1k count=1600 2>/dev/null && hformat -l T v.hfs >/dev/null && hmount v.hfs >/dev/null" +
                        " && hcopy " + mode + " : && hls -l && hcopy -r \":Sample File\" data.out && humount'",
                    "hfsutils");
        // hls prints the resource fork's size before the data fork's, the reverse of the arguments
        // to SampleMacFile.
        EXPECT_THAT(listing, HasSubstr("ABCD/WXYZ      6000      9000"));
        EXPECT_EQ(test_support::ReadFile(folder / "data.out"), source.data);
    }
    // macutils splits them into their forks.
    for (const char* command : {"hexbin -3 ../s.hqx", "macunpack -3 ../s.bin"}) {
        SCOPED_TRACE(command);
        const auto out = folder / "forks";
        // Both commands write the same two names, so the folder is emptied to keep old forks from
        // satisfying the checks.
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        RunTool("cd '" + out.string() + "' && " + command, "macutils");
        // macutils replaces the space in "Sample File" with an underscore.
        EXPECT_EQ(test_support::ReadFile(out / "Sample_File.data"), source.data);
        EXPECT_EQ(test_support::ReadFile(out / "Sample_File.rsrc"), source.rsrc);
    }
    // unar extracts all three, the resource fork as an AppleDouble file.
    for (const char* name : {"s.as", "s.bin", "s.hqx"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder / "o");
        RunTool("cd '" + dir + "' && unar -q -k visible -o o " + name + " >/dev/null", "unar");
        EXPECT_EQ(test_support::ReadFile(folder / "o" / "Sample File"), source.data);
        const auto rsrc = Utilities::ParseAppleDoubleResourceFork(test_support::ReadFile(folder / "o" / "Sample File.rsrc"));
        ASSERT_TRUE(rsrc.has_value());
        EXPECT_EQ(*rsrc, source.rsrc);
    }
    EXPECT_THAT(RunTool("cd '" + dir + "' && lsar -L s.as", "unar"), HasSubstr("Mac OS type code:    ABCD"));
}

TEST_F(UploadEncodersTest, BinHexLinesHoldSixtyFourCharacters)
{
    const std::string out = Encode(File(SampleMacFile(3000, 100)), kFormatBinHex, 4096);
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < out.size(); at = end + 2) {
        end = out.find("\r\n", at);
        // Checks that the stream ends in CR LF. It also has to stop the loop, because npos + 2
        // wraps round to 1.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(out.substr(at, end - at));
    }
    ASSERT_GT(lines.size(), 4u);
    for (size_t i = 2; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 64u) << "line " << i;
    EXPECT_LE(lines.back().size(), 64u);
}

TEST_F(UploadEncodersTest, UnknownFormatsAndStepsAreRefused)
{
    ClearTranscript();
    Uploader u;
    // No begin_upload has run, so the refusal must come from the format code alone, before a file
    // is touched.
    u.upload_format = kFormatMacHost;
    uint8_t buffer[512];
    int64_t length = sizeof buffer;
    EXPECT_EQ(upload(u, buffer, length), kErrUnreachable);
    EXPECT_THAT(TranscriptText(), HasSubstr("upload() upload_format == 7, UNREACHABLE_ERR"));
    u.upload_format = kFormatMacBinaryIII;
    // The format is now valid but the state is not, so the refusal moves from upload to the
    // format's own function, as the transcript text shows.
    u.upload_state = 9;
    EXPECT_EQ(upload(u, buffer, length), kErrUnreachable);
    EXPECT_THAT(TranscriptText(), HasSubstr("macbin_upload() upload_state == 9, UNREACHABLE_ERR"));
}

}  // namespace
