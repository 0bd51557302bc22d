/*
 * Checks the helpers that build and read stack trace reports, then the backtrace log that writes
 * them. The helpers are tried first, with tables of inputs and expected results: frame lines,
 * escaped text, version text and ELF build ids. The log tests record stacks with numbered marker
 * symbols, flush them to report files and look for the markers in the lines read back. They share
 * the one log of Logging::shared(), so a stack left unflushed by one test would turn up in the
 * next one's report.
 */
#include "core/backtrace_frames.h"
#include "core/backtrace_images.h"
#include "core/backtrace_log.h"
#include "core/log_text.h"
#include "core/logging.h"
#include "log_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Utilities;

TEST(FrameLines, ImageColumnIsFoundAndReplacedWithPaddingOrCut)
{
    // The index fills four columns and the address is padded with zeros to sixteen hex digits. The
    // first two table rows parse this same line again, so formatter and parser have to agree.
    const std::string libc = FormatFrameLine(3, "libc.so.6", 0x7f0012345678, "abort", 12);
    EXPECT_EQ(libc, "3   libc.so.6                           0x00007f0012345678 abort + 12");

    // The width counts only the name, and one blank follows it: "org.gnu.libc" has 12 characters,
    // so width 14 gives two blanks of padding and one separator, while width 5 cuts
    // "com.ludralabs.Ludra" to "com.l". The "My Plug In.so" row shows that a name may hold blanks,
    // so the column can't end at the first one, and that the address keeps its own spelling.
    const struct {
        std::string line;
        bool matches;
        std::string imageName;
        std::uint64_t address;
        std::string replacement;
        std::size_t width;
        std::string rewritten;
    } cases[] = {
        {libc, true, "libc.so.6", 0x7f0012345678, "org.gnu.libc", 14,
         "3   org.gnu.libc   0x00007f0012345678 abort + 12"},
        {libc, true, "libc.so.6", 0x7f0012345678, "com.ludralabs.Ludra", 5, "3   com.l 0x00007f0012345678 abort + 12"},
        {"12  My Plug In.so 0xABCDEF Plug::run() + 4", true, "My Plug In.so", 0xABCDEF, "x", 3,
         "12  x   0xABCDEF Plug::run() + 4"},
        {"Stack trace of thread 1", false, "", 0, "", 0, ""},
        {"0   image-without-address", false, "", 0, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto columns = ParseFrameLine(c.line);
        ASSERT_EQ(columns.has_value(), c.matches);
        // The assertion above has tied this to c.matches, so only rows meant to fail are skipped,
        // before the empty optional is read.
        if (!columns) continue;
        EXPECT_EQ(columns->imageName, c.imageName);
        EXPECT_EQ(columns->address, c.address);
        EXPECT_EQ(ReplaceImageColumn(c.line, *columns, c.replacement, c.width), c.rewritten);
    }
}

TEST(TraceReportTexts, SevenBitFormEscapesEverythingOutsideAscii)
{
    // Escapes are UTF-16 units, so U+1F600 needs a surrogate pair: 0xF600 above 0x10000 splits
    // into d83d and de00. A backslash is doubled to keep it apart from an escape, and a byte that
    // is not UTF-8 becomes fffd.
    const struct {
        std::string text;
        std::string sevenBit;
    } cases[] = {
        {"plain text (1)", "plain text (1)"},
        {"Caf\xC3\xA9", "Caf\\u00e9"},
        {"back\\slash", "back\\\\slash"},
        {"\xF0\x9F\x98\x80", "\\ud83d\\ude00"},
        {"bad \xFF", "bad \\ufffd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SevenBitForm(c.text), c.sevenBit);
    }
}

TEST(TraceReportTexts, VersionTextJoinsShortVersionAndBuild)
{
    const struct {
        std::optional<std::string> shortVersion;
        std::optional<std::string> build;
        std::string text;
    } cases[] = {
        {"1.0", "42", "1.0 - 42"},
        {std::nullopt, "42", "42"},
        {"", "42", "42"},
        {"2.1 (beta)", "7(b)", "2.1 [beta] - 7[b]"},
        {"1.0", std::nullopt, "1.0 - ???"},
        {std::nullopt, "", "???"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ImageVersionText(c.shortVersion, c.build), c.text);
    }
}

namespace {

// An ELF note: sizes and type as 32-bit words, then name and descriptor,
// each padded to the alignment.
std::vector<unsigned char> Note(std::uint32_t type, const std::string& name, const std::vector<unsigned char>& descriptor,
                                std::size_t alignment = 4)
{
    std::vector<unsigned char> bytes;
    auto word = [&](std::uint32_t value) {
        unsigned char raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    };
    // Padding is counted from the start of the note, header included, and the sizes in the header
    // leave it out. A five-byte descriptor after the 12-byte header and "GNU" with its NUL ends at
    // byte 21 and is padded to 24.
    auto padded = [&](const unsigned char* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        while (bytes.size() % alignment != 0) bytes.push_back(0);
    };
    // The name's size includes its terminating NUL, so "GNU" counts as 4.
    word(static_cast<std::uint32_t>(name.size() + 1));
    word(static_cast<std::uint32_t>(descriptor.size()));
    word(type);
    padded(reinterpret_cast<const unsigned char*>(name.c_str()), name.size() + 1);
    padded(descriptor.data(), descriptor.size());
    return bytes;
}

std::vector<unsigned char> Joined(std::vector<unsigned char> a, const std::vector<unsigned char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(ImageBuildID, IsFoundAmongOtherNotesAndNeverReadPastTheEnd)
{
    // Five bytes, so that the note ends in three bytes of padding, which must not show up in the
    // hex text.
    const std::vector<unsigned char> id = {0xde, 0xad, 0xbe, 0xef, 0x01};
    const auto buildID = Note(3, "GNU", id);
    const auto abiTag = Note(1, "GNU", {0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    const auto property = Note(5, "GNU", {1, 2, 3, 4, 5, 6, 7, 8}, 8);
    // The whole build id note is 24 bytes. Without its last 4 it holds only four of the five
    // descriptor bytes, and its first 8 bytes are the two sizes without the type. Type 3 means a
    // build id only under the owner "GNU", hence the "XYZ" row.
    const struct {
        const char* name;
        std::vector<unsigned char> notes;
        std::size_t alignment;
        std::optional<std::string> found;
    } cases[] = {
        {"after another note", Joined(abiTag, buildID), 4, "deadbeef01"},
        {"alone, 8-byte alignment", Note(3, "GNU", id, 8), 8, "deadbeef01"},
        {"no build id", Joined(abiTag, property), 4, std::nullopt},
        {"another owner's type 3", Note(3, "XYZ", id), 4, std::nullopt},
        {"descriptor cut short", std::vector<unsigned char>(buildID.begin(), buildID.end() - 4), 4, std::nullopt},
        {"header cut short", std::vector<unsigned char>(buildID.begin(), buildID.begin() + 8), 4, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the given size, so that the sanitizer sees any read past it.
        auto* block = new unsigned char[c.notes.size()];
        std::memcpy(block, c.notes.data(), c.notes.size());
        // EXPECT, not ASSERT, because a failing ASSERT would return before the block is freed.
        EXPECT_EQ(FindGnuBuildID(block, c.notes.size(), c.alignment), c.found);
        delete[] block;
    }
}

namespace {

// A stack of one frame, so its heading is the line just before the marker. Searches for a marker
// end in a blank, or "marker_1" would also match "marker_10".
std::vector<std::string> MarkerStack(int number)
{
    return {FormatFrameLine(0, "libmarker.so", 0x1000, "marker_" + std::to_string(number), 0)};
}

std::vector<std::string> StackHeadings(const std::vector<std::string>& report)
{
    std::vector<std::string> headings;
    for (const auto& line : report) {
        if (line.starts_with("Stack ")) headings.push_back(line.substr(0, line.find("::")));
    }
    return headings;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace

// The 65 stacks fill all 64 places whatever the log held before. marker_0 is pushed out and the
// numbering starts at the oldest one kept, so marker_1 stands under Stack 0 and marker_64 under
// Stack 63.
TEST(BacktraceLog, KeepsOnlyTheNewestSixtyFourStacksInRecordingOrder)
{
    BacktraceLog& log = Logging::shared().backtraceLog();
    const auto now = std::chrono::system_clock::now();
    for (int i = 0; i < 65; ++i) log.addBacktrace(MarkerStack(i), now);
    const auto report = log_test::FlushAndReadReport(log, "flooded");

    const auto headings = StackHeadings(report);
    ASSERT_EQ(headings.size(), 64u);
    EXPECT_EQ(headings.front(), "Stack 0");
    EXPECT_EQ(headings.back(), "Stack 63");
    EXPECT_FALSE(Contains(report, "marker_0 ")) << "the oldest stack went";
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].find("marker_1 ") != std::string::npos) {
            EXPECT_TRUE(report[i - 1].starts_with("Stack 0:: Recorded at ")) << "the oldest kept stack is stack 0";
            EXPECT_EQ(report[i + 1], " ") << "each stack ends with a line of one blank";
        }
        if (report[i].find("marker_64 ") != std::string::npos) {
            EXPECT_TRUE(report[i - 1].starts_with("Stack 63:: ")) << "the newest is last";
        }
    }
}

TEST(BacktraceLog, StackRecordedAfterAFlushGoesToTheNextReport)
{
    BacktraceLog& log = Logging::shared().backtraceLog();
    const auto now = std::chrono::system_clock::now();
    log.addBacktrace(MarkerStack(1), now);
    const auto folder = log.logFileManager().logsFolder();
    // The reports already there are noted first, since an older one could carry the same message.
    const auto before = log_test::TraceReports(folder);
    log.flush("first", false);
    log.addBacktrace(MarkerStack(2), now);
    const auto second = log_test::FlushAndReadReport(log, "second");

    EXPECT_TRUE(Contains(second, "marker_2 "));
    EXPECT_FALSE(Contains(second, "marker_1 "));
    // Stays empty if no new report has the message "first". The check for marker_1 then fails, so
    // the check that marker_2 is absent can't pass unnoticed on an empty report.
    std::vector<std::string> first;
    for (const auto& path : log_test::TraceReports(folder)) {
        auto lines = log_test::Lines(test_support::ReadFile(path));
        if (!before.contains(path) && Contains(lines, "Message:               first")) first = lines;
    }
    EXPECT_TRUE(Contains(first, "marker_1 "));
    EXPECT_FALSE(Contains(first, "marker_2 "));
}
