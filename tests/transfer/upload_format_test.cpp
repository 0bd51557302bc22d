/*
 * Checks the decisions made before the first byte is encoded: which format a file gets, whether
 * its name and forks fit that format, how large the result is expected to be, what name it is sent
 * under, and whether it can resume. Tests make files in a scratch folder, some with hand-built
 * resource forks, and put the question to the upload functions directly. Where type settings
 * matter, a test installs a FakeUploadFileTypes, which TearDown takes out again. Cases sit in
 * tables, with a trace naming the one that failed.
 */
#include "upload_fixture.h"

#include "core/transcript.h"
#include "download_fixture.h"
#include "support/resource_fork_builder.h"
#include "transfer/format_codes.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

using namespace transfer_test;
using test_support::BuildResourceFork;
using test_support::TestResource;
using ::testing::HasSubstr;

std::string Fork(const std::vector<TestResource>& resources)
{
    const auto bytes = BuildResourceFork(resources);
    // The range constructor keeps zero bytes, which are common in a resource map.
    return std::string(bytes.begin(), bytes.end());
}

// Builds the content of a pnot resource that points to another resource, with its type at byte 10
// and its id at byte 14, both high byte first. For ("PICT", 5) bytes 10 to 13 are PICT and bytes
// 14 and 15 are 00 05.
std::string PreviewNaming(const char* type, int16_t id)
{
    std::string bytes(16, '\0');
    PutBE(bytes, 10, Code4(type), 4);
    // The cast turns a negative id into its 16-bit pattern, so -1 is stored as FF FF.
    PutBE(bytes, 14, uint16_t(id), 2);
    return bytes;
}

class UploadFormatTest : public ::testing::Test {
protected:
    void SetUp() override { mFolder = test_support::MakeScratchFolder("upload"); }
    // The installed registry outlives the test object, so without this the next test would see the
    // previous one's types.
    void TearDown() override { InstallUploadFileTypes(nullptr); }
    Utilities::FileRef File(const std::string& name, const std::string& data, const std::string& rsrc = {})
    {
        return MakeLocalFile(mFolder, {name, "", "", data, rsrc});
    }
    std::filesystem::path mFolder;
};

TEST_F(UploadFormatTest, AutomaticChoiceKeepsOnlySignificantResourceForks)
{
    // The choice looks at type and id together: STR -16396 is a Finder leftover, while STR 128
    // makes the fork worth keeping. A preview excuses just the resource it names: with PICT 5
    // named, PICT 5 alone is ignored, but an added PICT 6 selects MacBinary. "TCIP" with 05 00 is
    // the same reference with its bytes reversed. A 32-byte name gives up the fork, since
    // MacBinary takes at most 31.
    const struct {
        const char* what;
        std::string rsrc;
        std::string name;
        int16_t expected;
    } cases[] = {
        {"no resource fork", "", "a", kFormatBinary},
        {"an empty map", Fork({}), "a", kFormatBinary},
        {"a fork that is not a map", "not a resource map at all", "a", kFormatBinary},
        {"Finder leftovers only",
         Fork({{Code4("vers"), 1, "v"}, {Code4("icl8"), -16455, "i"}, {Code4("STR "), -16396, "s"},
               {Code4("ckid"), 128, "c"}}),
         "a", kFormatBinary},
        {"STR  128", Fork({{Code4("STR "), 128, "s"}}), "a", kFormatMacBinaryIII},
        {"an unknown type", Fork({{Code4("CODE"), 0, "c"}}), "a", kFormatMacBinaryIII},
        {"the preview's resource alone",
         Fork({{Code4("pnot"), 0, PreviewNaming("PICT", 5)}, {Code4("PICT"), 5, "p"}}), "a", kFormatBinary},
        {"the preview named in the other byte order",
         Fork({{Code4("pnot"), 0, std::string(10, '\0') + "TCIP" + std::string("\x05\x00", 2)},
               {Code4("PICT"), 5, "p"}}),
         "a", kFormatBinary},
        {"a second resource of the preview's type",
         Fork({{Code4("pnot"), 0, PreviewNaming("PICT", 5)}, {Code4("PICT"), 5, "p"}, {Code4("PICT"), 6, "q"}}),
         "a", kFormatMacBinaryIII},
        {"a significant fork on a name too long for MacBinary", Fork({{Code4("CODE"), 0, "c"}}),
         std::string(32, 'n'), kFormatBinary},
        {"a significant fork on a 31-byte name", Fork({{Code4("CODE"), 0, "c"}}), std::string(31, 'n'),
         kFormatMacBinaryIII},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases use the name "a", and MakeLocalFile writes no fork when given none. Emptying
        // the folder keeps a fork of an earlier case from staying with the new file.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        // 0 is none of the expected formats, so a call that leaves format unset fails.
        int16_t format = 0;
        choose_upload_format(File(c.name, "data", c.rsrc), format);
        EXPECT_EQ(format, c.expected);
    }
}

TEST_F(UploadFormatTest, TheFirstSignificantResourceIsNamedInTheTranscript)
{
    ClearTranscript();
    int16_t format = 0;
    choose_upload_format(File("a", "d", Fork({{Code4("STR "), 128, "s"}})), format);
    // Two spaces stand before the parenthesis because the type "STR " ends in one itself. The id
    // is printed for STR, whose ids differ in meaning, but not for CODE below.
    EXPECT_THAT(TranscriptText(), HasSubstr("STR  (128) resource detected, file will be encoded"));
    // A second file name is used so that the STR resource of the first file cannot be found again.
    choose_upload_format(File("b", "d", Fork({{Code4("CODE"), 1, "c"}})), format);
    EXPECT_THAT(TranscriptText(), HasSubstr("CODE resource detected, file will be encoded"));
}

TEST_F(UploadFormatTest, AnOutgoingTypeOtherThanResourcePreservingDecides)
{
    auto types = std::make_shared<FakeUploadFileTypes>();
    // The lookup runs from the extension txt to public.plain-text and from there to the outgoing
    // type public.text, which means the text format.
    types->typeOfExtension["txt"] = "public.plain-text";
    types->outgoing["public.plain-text"] = "public.text";
    InstallUploadFileTypes(types);
    int16_t format = 0;
    // The CODE resource alone would select MacBinary, so a text result shows that the outgoing
    // type is asked before the fork.
    choose_upload_format(File("note.txt", "x", Fork({{Code4("CODE"), 0, "c"}})), format);
    EXPECT_EQ(format, kFormatText);
}

TEST_F(UploadFormatTest, EncodedSizeEstimates)
{
    const auto empty = File("empty", "");
    // Contains no line end, yet style 3 is expected to give 4100: the estimate is an allowance
    // made from the size, not a count of the lines.
    const auto text = File("text", std::string(4000, 'x'));
    // Neither fork is a multiple of 128, so MacBinary rounds them separately: 129 becomes 256 and
    // 300 becomes 384, and with the header 768 bytes are expected.
    const auto forks = File("forks", std::string(129, 'd'), std::string(300, 'r'));
    // AppleSingle is estimated as 392 plus both forks: 392 + 129 + 300 = 821. BinHex turns 48
    // bytes into a line of 64 characters plus CR LF, hence the 66, and the division drops the
    // remainder: 711 / 48 is 14, which gives 14 * 66 + 49 = 973. A format that cannot be encoded,
    // or is not yet chosen, gives 0.
    const struct {
        // A reference, so the files must be named variables that live as long as the table.
        const Utilities::FileRef& file;
        int16_t format;
        int16_t eol;
        int64_t expected;
    } cases[] = {
        {empty, kFormatMacBinaryIII, 0, 128},  {empty, kFormatAppleSingle, 0, 392},
        {empty, kFormatBinHex, 0, 379},        {empty, kFormatText, 3, 0},
        {text, kFormatText, 3, 4100},          {text, kFormatText, 2, 4000},
        {text, kFormatBinary, 0, 4000},        {forks, kFormatMacBinary, 0, 128 + 256 + 384},
        {forks, kFormatAppleSingle, 0, 821},   {forks, kFormatBinHex, 0, (711 / 48) * 66 + 49},
        {forks, kFormatMacHost, 0, 0},         {forks, AUTOMATIC_FORMAT, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.GetName() + " in format " + std::to_string(c.format));
        EXPECT_EQ(encoded_upload_size(c.file, c.format, c.eol), c.expected);
    }
}

// A walk step reads a file's type and fork sizes once and hands them to the
// format choice, the size estimate and the limits: every answer is the one
// the separate look-ups give, for every kind of item and format.
TEST_F(UploadFormatTest, OneReadingOfTypeAndSizesAnswersAsTheSeparateLookUps)
{
    const auto folder = [&] {
        std::filesystem::create_directory(mFolder / "folder");
        return Utilities::FileRef((mFolder / "folder").string(), false);
    };
    // Keeps the reference after the file is gone, the state a walk meets when an item vanishes
    // between listing and reading.
    const auto deleted = [&] {
        Utilities::FileRef gone = File("gone", "x");
        std::filesystem::remove(mFolder / "gone");
        return gone;
    };
    const struct {
        const char* what;
        // A function rather than a finished file, because the folder is emptied before each item
        // and the item has to be made after that.
        std::function<Utilities::FileRef()> make;
    } items[] = {
        {"an empty file", [&] { return File("empty", ""); }},
        {"data only", [&] { return File("data.bin", std::string(5000, 'd')); }},
        {"a significant fork", [&] { return File("forked", "d", Fork({{Code4("CODE"), 0, "c"}})); }},
        {"Finder leftovers", [&] { return File("left", "d", Fork({{Code4("vers"), 1, "v"}})); }},
        {"a fork that is not a map", [&] { return File("odd", "d", "not a resource map at all"); }},
        {"a significant fork on a long name", [&] { return File(std::string(40, 'n'), "d", Fork({{Code4("CODE"), 0, "c"}})); }},
        {"a folder", folder},
        {"a deleted file", deleted},
    };
    const int16_t formats[] = {kFormatText,   kFormatText2,  kFormatMacBinaryIII, kFormatMacBinary,
                               kFormatBinary, kFormatBinHex, kFormatAppleSingle,  kFormatStuffItX,
                               kFormatGzip,   kFormatZip,    kFormatTarGzip,      kFormatMacHost};
    for (const auto& item : items) {
        SCOPED_TRACE(item.what);
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        const Utilities::FileRef file = item.make();
        const UploadForkSizes sizes = read_upload_fork_sizes(file);
        // Stays empty when the type lookup throws. The comparison of automatic types is then
        // skipped, while sizes and limits are still compared.
        std::optional<std::string> fileType;
        try {
            fileType = CurrentUploadFileTypes().TypeForLocalFile(file);
        } catch (...) {
            // The walk reports such an item before it asks anything more.
        }
        if (fileType) EXPECT_EQ(automatic_upload_type(file, *fileType, sizes), automatic_upload_type(file));
        for (const int16_t format : formats) {
            SCOPED_TRACE("format " + std::to_string(format));
            // Style 0 keeps the line ends and 3 makes them CR LF, which raises the estimate for
            // text.
            for (const int16_t eol : {0, 3})
                EXPECT_EQ(encoded_upload_size(sizes, format, eol), encoded_upload_size(file, format, eol));
            EXPECT_EQ(fork_sizes_fit_format(sizes, format), fork_sizes_fit_format(file, format));
        }
    }
}

TEST_F(UploadFormatTest, MacintoshFormatsLimitNamesAndForkSizes)
{
    // 31 bytes is the longest name that passes and 32 the shortest that fails; the binary format
    // takes the longer name.
    EXPECT_TRUE(name_fits_format(File(std::string(31, 'a'), ""), kFormatMacBinaryIII));
    EXPECT_FALSE(name_fits_format(File(std::string(32, 'b'), ""), kFormatBinHex));
    EXPECT_TRUE(name_fits_format(File(std::string(32, 'c'), ""), kFormatBinary));
    Uploader u;
    bool binary = false;
    // A name that is too long is reported with the same code as a fork that is too large.
    bool macbinary = false;
    EXPECT_EQ(begin_upload(u, File(std::string(32, 'd'), ""), binary, macbinary, kFormatAppleSingle, false, 0, 0),
              kErrForkTooLargeForFormat);

    // Sparse files: the limit is on the logical size.
    for (const auto& [size, fits] : {std::pair{int64_t(1) << 31, false}, std::pair{(int64_t(1) << 31) - 1, true}}) {
        const auto file = File("big" + std::to_string(size), "");
        // Extending the empty file with truncate sets its length without writing 2 GB of data.
        ASSERT_EQ(::truncate(file.GetPath().c_str(), size), 0);
        EXPECT_EQ(fork_sizes_fit_format(file, kFormatAppleSingle), fits) << size;
        EXPECT_TRUE(fork_sizes_fit_format(file, kFormatBinary));
        bool binary = false;
        bool macbinary = false;
        Uploader u;
        EXPECT_EQ(begin_upload(u, file, binary, macbinary, kFormatMacBinaryIII, false, 0, 0),
                  fits ? 0 : kErrForkTooLargeForFormat);
    }
}

TEST_F(UploadFormatTest, BeginUploadSetsTheTransferModeOfItsFormat)
{
    const auto file = File("plain", "abc");
    const struct {
        int16_t format;
        bool binary;
        bool macbinary;
        OSErr result;
    } cases[] = {
        {kFormatText, false, false, 0},        {kFormatBinHex, false, false, 0},
        {kFormatMacBinaryIII, true, true, 0},  {kFormatAppleSingle, true, false, 0},
        {kFormatZip, true, false, 0},          {AUTOMATIC_FORMAT, true, false, 0},
        {kFormatMacHost, true, true, kErrUnreachable},  // untouched: both were true
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        Uploader u;
        // Both flags start true, so a false afterwards shows that begin_upload wrote it. For the
        // refused format they must keep these values.
        bool binary = true;
        bool macbinary = true;
        EXPECT_EQ(begin_upload(u, file, binary, macbinary, c.format, true, 3, 0), c.result);
        EXPECT_EQ(binary, c.binary);
        EXPECT_EQ(macbinary, c.macbinary);
        // begin_upload does not open a fork, so this loop has nothing to close.
        EXPECT_EQ(u.fork_ref, 0);
        EXPECT_TRUE(u.store_unique);
        if (c.format == AUTOMATIC_FORMAT) {
            // The automatic format is resolved inside begin_upload: the record holds the format
            // really chosen, here binary because the file has no fork.
            EXPECT_EQ(u.upload_format, kFormatBinary);
        }
        if (c.format == kFormatMacHost) {
            EXPECT_EQ(u.encoded_size, 0);
        }
    }
}

TEST_F(UploadFormatTest, OutgoingNameFollowsTheExtensionSettings)
{
    auto types = std::make_shared<FakeUploadFileTypes>();
    types->extensions = {{"com.apple.macbinary-archive", "bin"}, {"public.plain-text", "txt"},
                         {"public.html", "html"}, {"com.example.doc", "doc"}};
    // public.html and public.plain-text are left out on purpose of the lookup: their extensions
    // apply through the file's own type, without being in this set.
    types->appendExtension = {"com.apple.macbinary-archive", "public.text", "com.example.doc"};
    InstallUploadFileTypes(types);
    const struct {
        // extension is what was added to the name, and is empty when the name goes out unchanged.
        // "picture.pct" sent as text becomes "picture.txt", since its own type is not text;
        // "page.htm" is text already and keeps its extension. "report.txt" as MacBinary gets a
        // second one, "report.txt.bin". "letter" takes doc from its own type, but "letter.old" is
        // left alone.
        std::string name, outgoing, own, expected, extension;
    } cases[] = {
        {"report.txt", "com.apple.macbinary-archive", "public.plain-text", "report.txt.bin", "bin"},
        {"page", "public.text", "public.html", "page.html", "html"},
        {"notes", "public.text", "public.plain-text", "notes.txt", "txt"},
        {"page.htm", "public.text", "public.plain-text", "page.htm", ""},
        {"picture.pct", "public.text", "public.data", "picture.txt", "txt"},
        {"letter", "public.data", "com.example.doc", "letter.doc", "doc"},
        {"letter.old", "public.data", "com.example.doc", "letter.old", ""},
        {"plain", "com.apple.binhex-archive", "public.data", "plain", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " as " + c.outgoing);
        std::string extension;
        EXPECT_EQ(outgoing_upload_name(c.name, c.outgoing, c.own, extension), c.expected);
        EXPECT_EQ(extension, c.extension);
    }
}

TEST_F(UploadFormatTest, OnlyRawUploadsResumeFromAnOffset)
{
    const auto file = File("resume", "0123456789");
    // An offset in the file equals an offset in the stream only when bytes pass unchanged. Text
    // qualifies with style 0, but not with style 3, where conversion shifts positions.
    for (const auto& [format, eol, resumes] :
         {std::tuple{kFormatBinary, 0, true}, std::tuple{kFormatText, 0, true}, std::tuple{kFormatText, 3, false},
          std::tuple{kFormatText2, 0, false}, std::tuple{kFormatMacBinaryIII, 0, false},
          std::tuple{kFormatZip, 0, false}}) {
        SCOPED_TRACE(format);
        Uploader u;
        bool binary = false;
        bool macbinary = false;
        ASSERT_EQ(begin_upload(u, file, binary, macbinary, int16_t(format), false, int16_t(eol), 0), 0);
        // The position has to be set between begin_upload and the first upload.
        EXPECT_EQ(upload_set_position(u, 4), resumes ? 0 : kErrUnreachable);
        if (!resumes) continue;
        uint8_t buffer[4096];
        int64_t length = sizeof buffer;
        EXPECT_EQ(upload(u, buffer, length), 0);
        // Starting at 4 leaves six of the ten bytes, which fit into one step, so that step already
        // returns 0.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size_t(length)), "456789");
        EXPECT_EQ(binary_upload_set_position(u, 0), kErrUnreachable) << "only before the first step";
        close_upload_file(u);
    }
    Uploader u;
    bool binary = false;
    bool macbinary = false;
    ASSERT_EQ(begin_upload(u, file, binary, macbinary, kFormatBinary, false, 0, 0), 0);
    EXPECT_EQ(upload_file_size(u), 10);
}

}  // namespace
