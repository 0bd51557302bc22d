/*
 * Checks how file names change on their way to and from an FTP server, and the text helpers that
 * work relies on. The first half runs under a fixture that installs fake settings, because the
 * conversions read the trailing space, encoding and character set preferences at call time. The
 * rest needs no preferences: making names unique in a folder, sorting and comparing, searching,
 * copying with bounds, extracting quoted text and testing for white space. Most tests are tables,
 * where a row gives the input and the exact result.
 */
#include "system/transfer_names.h"

#include "core/text_encoding_settings.h"
#include "support/settings_fakes.h"
#include "support/system_settings_fakes.h"
#include "support/test_home.h"
#include "system/ftp_server_types.h"
#include "system/text_utilities.h"
#include "system/transfer_names_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kISOLatin1 = 0x0201;
constexpr unsigned kUTF8 = 0x08000100;

const auto gNameSettings = std::make_shared<test_support::FakeTransferNameSettings>();
const auto gEncodingSettings = std::make_shared<test_support::FakeTextEncodingSettings>();
// These references point into the shared objects above and so must follow them. Assigning through
// them changes the installed settings without installing them again.
bool& gStripTrailingSpaces = gNameSettings->stripTrailingSpacesOnUpload;
bool& gEncodedNames = gNameSettings->encodedNames;
unsigned& gPreferredEncoding = gEncodingSettings->preferredEncoding;

// The name preferences as each case sets them.
class TransferNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Known starting values are set for each test, since the settings objects live as long as
        // the program and keep what the last test wrote.
        Set(true, false, kISOLatin1);
        Utilities::InstallTransferNameSettings(gNameSettings);
        Utilities::InstallTextEncodingSettings(gEncodingSettings);
    }

    void TearDown() override
    {
        // The null pointers detach the fakes, so tests without this fixture don't run on leftover
        // preferences.
        Utilities::InstallTransferNameSettings(nullptr);
        Utilities::InstallTextEncodingSettings(nullptr);
    }

    static void Set(bool strip, bool encoded, unsigned encoding)
    {
        gStripTrailingSpaces = strip;
        gEncodedNames = encoded;
        gPreferredEncoding = encoding;
    }
};

TEST_F(TransferNamesTest, UploadNamesFollowServerTypeAndPreferences)
{
    // Without encoding, '/' becomes ':' for most types here but stays for pSOS. Line break
    // characters become '_' one by one, so "\r\n" gives two, and this also holds with encoding on.
    // With encoding, "100%/x" becomes "100%25%2fx": the percent sign itself is escaped so that the
    // name can be decoded again.
    const struct {
        std::string local;
        int32_t serverType;
        bool strip;
        bool encoded;
        unsigned encoding;
        std::string remote;
        // The default value lets the rows that don't need this field leave it out.
        bool utf8Names = false;  // the connection's names travel as UTF-8
    } cases[] = {
        {"notes.txt  ", serverType_UNIX, true, false, kISOLatin1, "notes.txt"},
        {"notes.txt  ", serverType_UNIX, false, false, kISOLatin1, "notes.txt  "},
        {"notes.txt\t\r\n", serverType_UNIX, true, false, kISOLatin1, "notes.txt"},
        {"   ", serverType_UNIX, true, false, kISOLatin1, ""},
        {"a\nb", serverType_UNIX, true, false, kISOLatin1, "a_b"},
        {"a\nb", serverType_UNIX, false, true, kISOLatin1, "a_b"},
        {"a\r\nb", serverType_VMS, true, false, kISOLatin1, "a__b"},
        {"a/b", serverType_UNIX, true, false, kISOLatin1, "a:b"},
        {"a/b", serverType_pSOS, true, false, kISOLatin1, "a/b"},
        {"a/b", serverType_Unknown, true, false, kISOLatin1, "a:b"},
        {"x:y", serverType_UNIX, true, false, kISOLatin1, "x:y"},
        {"100%/x", serverType_UNIX, true, true, kISOLatin1, "100%25%2fx"},
        {"100%/x", serverType_pSOS, true, true, kISOLatin1, "100%25%2fx"},  // the type plays no part
        {"caf\xC3\xA9", serverType_UNIX, true, true, kISOLatin1, "caf%e9"},
        {"caf\xC3\xA9", serverType_UNIX, true, true, kUTF8, "caf%c3%a9"},
        {"caf\xC3\xA9", serverType_UNIX, true, false, kISOLatin1, "caf\xC3\xA9"},
        // Not in Latin 1: kept whole, never made '_'.
        {"\xE6\x97\xA5.txt", serverType_UNIX, true, false, kISOLatin1, "\xE6\x97\xA5.txt"},
        {"caf\xC3\xA9 \xE6\x97\xA5", serverType_UNIX, true, false, kISOLatin1, "caf\xC3\xA9 \xE6\x97\xA5"},
        {"\xE6\x97\xA5.txt", serverType_UNIX, true, false, kUTF8, "\xE6\x97\xA5.txt"},
        {"\xE6\x97\xA5.txt", serverType_UNIX, true, false, kISOLatin1, "\xE6\x97\xA5.txt", true},
        {"a/\n\xE6\x97\xA5 ", serverType_UNIX, true, false, kISOLatin1, "a:_\xE6\x97\xA5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local + " to server type " + std::to_string(c.serverType));
        // The preferences must be set before the call, because the function takes them from the
        // installed settings and not from its arguments.
        Set(c.strip, c.encoded, c.encoding);
        // The character set decides the escaped bytes: an accented e is the single byte e9 in
        // Latin 1 but c3 a9 in UTF-8, giving "caf%e9" or "caf%c3%a9".
        EXPECT_EQ(remoteNameForUpload(c.local, c.serverType, c.utf8Names), c.remote);
    }
}

TEST_F(TransferNamesTest, DownloadNamesFollowServerPathSyntax)
{
    // The server type decides which leading part is a path. UNIX names are cut after the last '/',
    // VMS names after the bracketed folder, and WFTPD names at either kind of slash. A bare
    // "[.DOCS]" is a folder and gives "DOCS", while "[.]" and "[A]" stay as they are.
    const struct {
        std::string listed;
        int32_t serverType;
        bool encoded;
        std::string local;
    } cases[] = {
        {"dir/file.txt", serverType_UNIX, false, "file.txt"},
        {"dir/file.txt", serverType_WindowsNT, false, "file.txt"},
        {"a/b/c", serverType_UnixPaths, false, "c"},
        {"[PUB]README.TXT", serverType_VMS, false, "README.TXT"},
        {"[.DOCS]", serverType_VMS, false, "DOCS"},
        {"[.]", serverType_VMS, false, "[.]"},
        {"[A]", serverType_VMS, false, "[A]"},
        {"C:\\dir\\file.txt", serverType_WFTPD, false, "file.txt"},
        {"C:\\dir/sub\\x/file.txt", serverType_WFTPD, false, "file.txt"},
        {"x:y", serverType_UNIX, false, "x:y"},
        {"x:y", serverType_pSOS, false, "x:y"},
        {"line\r\nbreak", serverType_UNIX, false, "line\r\nbreak"},
        {"100%25%2fx", serverType_UNIX, true, "100%:x"},
        {"%zz", serverType_UNIX, true, "%zz"},
        {"ab%4", serverType_UNIX, true, "ab%4"},
        {"x%3ay", serverType_UNIX, true, "x:y"},
        {"caf%e9", serverType_UNIX, true, "caf\xC3\xA9"},
        {"100%25%2fx", serverType_UNIX, false, "100%25%2fx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed + " from server type " + std::to_string(c.serverType));
        Set(true, c.encoded, kISOLatin1);
        // Escapes are decoded before a slash is replaced: "100%25%2fx" becomes "100%/x" and then
        // "100%:x". A percent sign without two hex digits after it, as in "%zz" or "ab%4", is kept
        // as text.
        EXPECT_EQ(localNameForDownload(c.listed, c.serverType), c.local);
    }
}

TEST_F(TransferNamesTest, DownloadNamesNeverLeaveTheDownloadFolder)
{
    // The result has to be one plain name whatever the server lists. Names that end up as "." or
    // ".." become underscores, an empty name becomes "_", and a NUL is replaced. The check must
    // follow decoding, or "%2e%2e" would pass and then turn into "..". Dots next to a colon may
    // stay, since ':' separates nothing in a path here.
    const struct {
        std::string listed;
        int32_t serverType;
        bool encoded;
        std::string local;
    } cases[] = {
        {"..:..:x", serverType_UNIX, false, "..:..:x"},
        {"..:..:x", serverType_Unknown, false, "..:..:x"},
        {"../../etc/passwd", serverType_Unknown, false, "..:..:etc:passwd"},
        {"../../etc/passwd", serverType_pSOS, false, "..:..:etc:passwd"},
        {"..%2fx", serverType_UNIX, true, "..:x"},
        {"%2e%2e%2f%2e%2e%2fx", serverType_UNIX, true, "..:..:x"},
        {"%2e%2e", serverType_UNIX, true, "__"},
        {"a%00b", serverType_UNIX, true, "a_b"},
        {"%00", serverType_UNIX, true, "_"},
        {".", serverType_UNIX, false, "_"},
        {"..", serverType_UNIX, false, "__"},
        {"dir/..", serverType_UNIX, false, "__"},
        {"dir/", serverType_UNIX, false, "_"},
        {"", serverType_Unknown, false, "_"},
        {"[DIR]..", serverType_VMS, false, "__"},
        {"C:\\..", serverType_WFTPD, false, "__"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.listed + "' from server type " + std::to_string(c.serverType));
        Set(true, c.encoded, kISOLatin1);
        const std::string local = localNameForDownload(c.listed, c.serverType);
        EXPECT_EQ(local, c.local);
        EXPECT_EQ(local.find('/'), std::string::npos);
        EXPECT_EQ(local.find('\0'), std::string::npos);
        // This tests the effect and not just the spelling: "/downloads/.." normalizes to "/",
        // whose parent is not the download folder.
        EXPECT_EQ((fs::path("/downloads") / local).lexically_normal().parent_path(), fs::path("/downloads"));
    }
}

TEST_F(TransferNamesTest, NamesRewrittenInPlaceFailRatherThanOverrun)
{
    Set(true, true, kISOLatin1);
    char buffer[16] = "a/b";
    // The size counts the NUL, so five characters need six bytes. On failure the function returns
    // false and leaves the old name whole instead of writing part of the new one.
    EXPECT_FALSE(makeUploadNameInPlace(buffer, 5, serverType_UNIX)) << "'a%2fb' needs 6 bytes";
    EXPECT_STREQ(buffer, "a/b");
    EXPECT_TRUE(makeUploadNameInPlace(buffer, 6, serverType_UNIX));
    EXPECT_STREQ(buffer, "a%2fb");

    char listed[16] = "x%2fy%00";
    // Decoding shortens the text, "%2f" turning into one character, so the result fits where the
    // input was.
    EXPECT_TRUE(makeLocalNameInPlace(listed, sizeof listed, serverType_UNIX));
    EXPECT_STREQ(listed, "x:y_");

    // Decoded bytes that are not UTF-8 cannot become a name: the buffer stays.
    Set(true, true, kUTF8);
    // The byte 0xFF never occurs in UTF-8, which is the preferred encoding for this case.
    char invalid[16] = "bad%ff";
    EXPECT_FALSE(makeLocalNameInPlace(invalid, sizeof invalid, serverType_UNIX));
    EXPECT_STREQ(invalid, "bad%ff");
}

TEST_F(TransferNamesTest, HexDigitsHaveTheirValues)
{
    const std::string digits = "0123456789abcdefABCDEF";
    // The values run parallel to the digits string, and 10 to 15 appear twice because both letter
    // cases are accepted.
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(hexDigitValue(digits[i]), values[i]) << digits[i];
}

// Builds the counted Unicode record that uniquifyName reads and rewrites, from the UTF-8 text used
// in the tables.
HFSUniStr255 NameRecord(const std::string& utf8)
{
    HFSUniStr255 record{};
    stringToHFSUniStr255(record, utf8);
    return record;
}

std::string NameOf(const HFSUniStr255& record)
{
    // The length field says how many units belong to the name, so no terminator is needed.
    return Utilities::UniCharsToString(record.unicode, record.length, Utilities::encodingUTF8);
}

TEST(UniquifyName, TakesTheFirstFreeNumberedName)
{
    // The number goes before the extension. With "a 1.txt" and "a 2.txt" present, "a.txt" becomes
    // "a 3.txt".
    const struct {
        std::vector<std::string> present;
        std::string name;
        std::string unique;
    } cases[] = {
        {{"a.txt", "a 1.txt", "a 2.txt"}, "a.txt", "a 3.txt"},
        {{"a.txt"}, "a.txt", "a 1.txt"},
        {{"Untitled folder"}, "Untitled folder", "Untitled folder 1"},
        {{}, "report.txt", "report 1.txt"},  // the name given is never tried
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own scratch folder, so files from one row can't take the names of the
        // next.
        const fs::path folder = test_support::MakeScratchFolder("uniquify");
        for (const std::string& name : c.present) test_support::WriteFile(folder / name, "x");
        HFSUniStr255 record = NameRecord(c.name);
        // The record is both input and output, and zero means success.
        EXPECT_EQ(uniquifyName(Utilities::FileRef(folder.string(), true), record), 0);
        EXPECT_EQ(NameOf(record), c.unique);
    }
}

TEST(UniquifyName, ShortensALongNameInsteadOfOverrunningTheRecord)
{
    const fs::path folder = test_support::MakeScratchFolder("uniquify-long");
    const std::string longName = std::string(251, 'n') + ".txt";  // 255 bytes, the longest name
    test_support::WriteFile(folder / longName, "x");
    HFSUniStr255 record = NameRecord(longName);
    ASSERT_EQ(uniquifyName(Utilities::FileRef(folder.string(), true), record), 0);
    const std::string unique = NameOf(record);
    // Adding " 1" to 255 bytes would make 257, so the stem gives up two characters: 249 + 2 + 4 =
    // 255. The extension is kept whole.
    EXPECT_EQ(unique, std::string(249, 'n') + " 1.txt");
    test_support::WriteFile(folder / unique, "x");  // a name the file system takes
}

TEST(UniquifyName, CountsALinkAsATakenName)
{
    const fs::path folder = test_support::MakeScratchFolder("uniquify-links");
    // An existence check that follows links would report this name as free, because the target is
    // missing. The name is taken all the same, so the result moves on to 2.
    fs::create_symlink(folder / "missing-target", folder / "a 1.txt");  // a link that leads nowhere
    HFSUniStr255 record = NameRecord("a.txt");
    ASSERT_EQ(uniquifyName(Utilities::FileRef(folder.string(), true), record), 0);
    EXPECT_EQ(NameOf(record), "a 2.txt");
}

TEST(ItemNames, SortDescendingWithGoneItemsLast)
{
    const fs::path folder = test_support::MakeScratchFolder("sorting");
    std::vector<std::pair<std::string, Utilities::FileRef>> items;
    for (const char* name : {"beta", "file 9", "Alpha", "file 10", "gone"}) {
        test_support::WriteFile(folder / name, "x");
        // The references are made while all the files exist. One file is deleted afterwards, so
        // the comparison meets an item it can no longer look up.
        items.emplace_back(name, Utilities::FileRef((folder / name).string(), false));
    }
    fs::remove(folder / "gone");
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        // A negative result puts the first item ahead. The order must stay consistent even when an
        // item is gone, because the sort requires a strict weak ordering.
        return compareItemNamesDescending(a.second, b.second) < 0;
    });
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.first);
    // Digits compare by value, so 10 comes before 9 in descending order. Case is ignored, which
    // puts "beta" before "Alpha".
    EXPECT_EQ(names, (std::vector<std::string>{"file 10", "file 9", "beta", "Alpha", "gone"}));
}

TEST(TextComparisons, IgnoreASCIICaseAndStopAtTheEnd)
{
    // The count limits how far the strings are read: "abX" and "abY" are equal in their first two
    // bytes, and a count of zero makes any two strings equal. The two accented letters differ in
    // their second byte, 0x89 against 0xA9, and stay different.
    const struct {
        const char* first;
        const char* second;
        size_t n;
        int sign;
    } cases[] = {
        {"Hello", "hELLO", 5, 0},
        {"abc", "abd", 3, -1},
        {"b", "A", 1, 1},
        {"abc", "ABC", 100, 0},  // stops at the end of both strings, not after 100 bytes
        {"ab", "abc", 100, -1},
        {"abX", "abY", 2, 0},
        {"x", "y", 0, 0},
        {"\xC3\x89", "\xC3\xA9", 2, -1},  // only ASCII letters fold
    };
    // A comparison promises a sign and no particular size, so results are reduced to -1, 0 or 1
    // before they are checked.
    auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        EXPECT_EQ(sign(strncmpNoCase(c.first, c.second, c.n)), c.sign);
        // In these rows the count lies beyond both ends, so the version without a count must
        // agree. In the shorter rows it could differ, as with "abX" and "abY".
        if (c.n >= 100) {
            EXPECT_EQ(sign(strcmpNoCase(c.first, c.second)), c.sign);
        }
    }
}

TEST(TextComparisons, FileNamesCollateAsPeopleRead)
{
    // Numbers compare by value, and composed, decomposed and full-width forms count as the same
    // letter. Case matters in exact mode alone, where "ABC" comes before "abc".
    const struct {
        const char* first;
        const char* second;
        bool exact;
        int sign;
    } cases[] = {
        {"file 9", "file 10", false, -1},
        {"ABC", "abc", false, 0},
        {"ABC", "abc", true, -1},
        {"caf\xC3\xA9", "cafe\xCC\x81", false, 0},  // composed and decomposed
        {"\xEF\xBC\xA1", "A", false, 0},             // full-width A
        {"cafe", "caf\xC3\xA9", false, -1},          // accents count
        {"a-b", "ab", false, -1},                    // punctuation counts (and sorts before letters)
    };
    auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        EXPECT_EQ(sign(compareFileNames(c.first, c.second, c.exact)), c.sign);
    }
}

TEST(TextSearch, FindsWordsAndSubstrings)
{
    // A whole word needs a boundary on both sides. In "cats cat" the match at 0 fails because of
    // the 's', and the search goes on to 5. For "aab" in "aaab" the search must resume one byte
    // after the failed start at 0, or it would miss the match at 1. An empty needle is found right
    // at the start position.
    const struct {
        const char* needle;
        const char* text;
        int64_t start;
        bool exactCase;
        bool wholeWord;
        int64_t found;
    } cases[] = {
        {"cat", "concatenate", 0, true, true, -1},
        {"cat", "concatenate", 0, true, false, 3},
        {"cat", "a cat.", 0, true, true, 2},
        {"cat", "cat", 0, true, true, 0},
        {"CAT", "a Cat", 0, false, false, 2},
        {"CAT", "a Cat", 0, true, false, -1},
        {"", "abc", 1, true, false, 1},
        {"cat", "xcat", 1, true, true, -1},  // the byte before the range counts
        {"cat", "cats cat", 0, true, true, 5},
        {"aab", "aaab", 0, true, false, 1},
        {"b", "abc", 3, true, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.needle) + " in " + c.text);
        EXPECT_EQ(findSubstring(c.needle, c.text, c.start, int64_t(std::strlen(c.text)), c.exactCase, c.wholeWord),
                  c.found);
    }
    // The offset is counted from the start of the text: "215 " and "UNIX " take 9 bytes. The colon
    // ends the word, so the whole-word search accepts it.
    EXPECT_EQ(findString("Type", "215 UNIX Type: L8", true, true), 9);
    // The needle starts at 40,000, above the 16-bit maximum of 32,767. Cutting that to 16 bits
    // would give a wrong negative number, so the function reports that nothing was found.
    const std::string longText = std::string(40000, ' ') + "needle";
    EXPECT_EQ(findString("needle", longText.c_str(), true, false), -1) << "beyond what a 16-bit result counts";
}

TEST(TextCopies, NeverSplitAUTF8Character)
{
    const char* hello = "h\xC3\xA9llo";  // six bytes
    // The size includes the NUL, so size 3 leaves two bytes. The two-byte letter would be cut in
    // half after the "h", so it is left out and 5 of the 6 bytes remain. Text that isn't UTF-8 has
    // no characters to protect and is cut at the byte limit.
    const struct {
        const char* source;
        size_t size;
        std::string copied;
        size_t notCopied;
    } cases[] = {
        {hello, 3, "h", 5},
        {hello, 4, "h\xC3\xA9", 3},
        {hello, 7, hello, 0},
        {"h\xE9llo", 3, "h\xE9", 3},  // not UTF-8: cut at the byte
        {"abc", 1, "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " into " + std::to_string(c.size));
        char buffer[16];
        // The filler makes a stray write visible: the byte just past the given size must still be
        // '#' after the copy.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(strlcpyUTF8(buffer, c.source, c.size), c.notCopied);
        EXPECT_EQ(std::string(buffer), c.copied);
        EXPECT_EQ(buffer[c.size], '#') << "nothing is written past the size";
    }

    char line[32];
    // Here the result counts the source bytes used up, not those left over. "abc" and its two-byte
    // line break make 5, so a caller can add the result to reach the next line.
    EXPECT_EQ(strlcpyLineUTF8(line, "abc\r\ndef", sizeof line), 5u);
    EXPECT_STREQ(line, "abc");
    // The line was longer than the buffer, so the count covers just the copied part: one byte for
    // "h" and two for the accented letter.
    EXPECT_EQ(strlcpyLineUTF8(line, hello, 4), 3u);
    EXPECT_STREQ(line, "h\xC3\xA9");

    char joined[8] = "ab";
    // The array has room for seven bytes and the NUL. "abc", the two-byte letter and "xy" fill it
    // exactly, so the "z" is dropped.
    strlcatUTF8(joined, "c\xC3\xA9xyz", sizeof joined);
    EXPECT_STREQ(joined, "abc\xC3\xA9xy");
    strlcatUTF8(joined, "more", sizeof joined);
    EXPECT_STREQ(joined, "abc\xC3\xA9xy") << "a full destination takes nothing";

    unsigned char counted[256];
    const std::string longSource(300, 'p');
    // The length is a single byte, so the 300 characters are cut to 255. With the length byte in
    // front this fills the array exactly.
    cToPascalString(counted, longSource.c_str());
    EXPECT_EQ(counted[0], 255) << "a counted string holds at most 255 bytes";
    // 255 characters and the NUL again need all 256 bytes.
    char back[256];
    pascalToCString(back, counted);
    EXPECT_EQ(std::string(back), std::string(255, 'p'));
}

TEST(TextQuotes, ExtractTheQuotedPartOfAReply)
{
    // Double quotes are looked for first, and apostrophes serve when there is no complete pair of
    // them. A doubled quote doesn't end the text and is copied as two characters. The size
    // includes the NUL: "/home/u" has 7 characters, so it fits in 8 bytes and fails in 7.
    const struct {
        const char* reply;
        size_t size;
        bool found;
        std::string quoted;
    } cases[] = {
        {"257 \"/home/u\" is the current directory", 64, true, "/home/u"},
        {"257 \"/a \"\"b\"\"\" created", 64, true, "/a \"\"b\"\""},  // doubled quotes kept
        {"257 no quotes here", 64, false, "untouched"},
        {"257 \"one quote and 'apostrophes'", 64, true, "apostrophes"},
        {"257 \"\" empty", 64, true, ""},
        {"257 \"/home/u\" fits", 8, true, "/home/u"},
        {"257 \"/home/u\" does not fit", 7, false, "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The starting text shows that a failed call leaves the caller's buffer alone.
        char buffer[64] = "untouched";
        EXPECT_EQ(extractQuoted(c.reply, buffer, c.size), c.found);
        EXPECT_EQ(std::string(buffer), c.quoted);
    }
}

TEST(TextTests, TellEmptyAndWhiteSpaceStrings)
{
    EXPECT_TRUE(LDL_isEmptyString(""));
    EXPECT_TRUE(LDL_isNotEmptyString(" "));
    // An empty string counts as white space too, so a caller that needs to tell the two apart has
    // to test for empty as well.
    EXPECT_TRUE(LDL_isWhitespaceString(""));
    EXPECT_TRUE(LDL_isWhitespaceString(" \t\r\n\xC2\xA0\xE2\x80\xA8"));  // no-break space, line separator
    EXPECT_TRUE(LDL_isNotWhitespaceString(" x "));
    // A byte that can't be decoded is treated as content, so such a string is not taken for blank.
    EXPECT_TRUE(LDL_isNotWhitespaceString("\xFF"));  // not text at all
    // A missing value gives an empty string and not a null pointer, so the result can go straight
    // to functions that expect C text.
    EXPECT_STREQ(optionalCString(std::nullopt), "");
    EXPECT_STREQ(optionalCString(std::string("x")), "x");
}

}  // namespace
