#include "protocol/ftp/listing_parser.h"

#include "core/dates1904.h"
#include "core/text_encoding.h"
#include "model/listing_entry_conversions.h"
#include "system/date_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kUTF8 = 0x08000100;

int64_t Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    LongDateRec record{};
    record.year = int16_t(year);
    record.month = int16_t(month);
    record.day = int16_t(day);
    record.hour = int16_t(hour);
    record.minute = int16_t(minute);
    record.second = int16_t(second);
    int64_t seconds = 0;
    LongDateRecToMacSeconds(record, seconds);
    return seconds;
}

int CurrentYear()
{
    DateTimeRec now;
    GetCurrentDateTimeRec(now);
    return now.year;
}

// A parser as an FTP engine owns one, with the server type in a variable.
struct ParserFixture {
    int serverType = 1;
    bool tentative = true;
    InternedStringTable names;
    ListingParser parser{names, [this] { return serverType; }, [this](int type) { serverType = type; },
                         [this] { return serverType != 0; }, [this](bool t) { tentative = t; }};

    CodedFFname Parse(const std::string& line, bool detailed = true, bool noEntryYet = false, bool lowerVMS = false,
                      bool stripVMS = false, bool facts = false, bool maybeFacts = false)
    {
        CodedFFname entry;
        std::strncpy(entry.name, line.c_str(), sizeof entry.name - 1);
        parser.ParseLine(entry, detailed, noEntryYet, kUTF8, lowerVMS, stripVMS, facts, maybeFacts);
        return entry;
    }
    std::string Owner(const CodedFFname& e) { return e.ownerindex ? names.StringAt(e.ownerindex) : ""; }
    std::string Group(const CodedFFname& e) { return e.groupindex ? names.StringAt(e.groupindex) : ""; }
};

struct LineCase {
    int serverType;
    const char* line;
    const char* name;
    int16_t code;
    int64_t size;
    uint32_t mode;  // without the valid marker; ~0 for unknown
    const char* owner;
    const char* group;
    int64_t date;  // -1: not checked
};

constexpr uint32_t kUnknownMode = ~0u;

template <size_t N>
void ExpectLines(const LineCase (&cases)[N])
{
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        ParserFixture f;
        f.serverType = c.serverType;
        const CodedFFname e = f.Parse(c.line);
        EXPECT_STREQ(e.name, c.name);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.size, c.size);
        if (c.mode == kUnknownMode) {
            EXPECT_FALSE(e.HasValidPermissions());
        } else {
            EXPECT_EQ(e.permissions, kCodedPermissionsValid | c.mode);
        }
        EXPECT_EQ(f.Owner(e), c.owner);
        EXPECT_EQ(f.Group(e), c.group);
        if (c.date != -1) {
            EXPECT_EQ(e.ldate, c.date);
        }
    }
}

TEST(ListingParser, ReadsTheLinesRealServersSend)
{
    const LineCase cases[] = {
        // vsftpd (numeric owners) and pyftpdlib, captured from a folder listing.
        {1, "-rw-r--r--    1 0        0               6 Dec 24  2019 a b.txt", "a b.txt", 3, 6, 0644, "0", "0",
         Local(2019, 12, 24)},
        {1, "lrwxrwxrwx    1 0        0               7 Jan 01  2020 link -> a b.txt", "link", 4, -1, 0777, "0", "0",
         Local(2020, 1, 1)},
        {1, "drwxr-xr-x    2 0        0            4096 Jan 01  2020 sub dir", "sub dir", 1, -1, 0755, "0", "0",
         Local(2020, 1, 1)},
        {1, "-rw-------   1 root     root            0 Jan 01  2020 old", "old", 3, 0, 0600, "root", "root",
         Local(2020, 1, 1)},
        // The examples servers are known for.
        {1, "-rw-r--r--   1 ann  staff  5120 Dec 24  2019 a b.txt", "a b.txt", 3, 5120, 0644, "ann", "staff",
         Local(2019, 12, 24)},
        {1, "lrwxr-xr-x   1 root wheel    11 Jan  1  2020 tmp -> private/tmp", "tmp", 4, -1, 0755, "root", "wheel",
         Local(2020, 1, 1)},
        // Set-user-id, set-group-id and sticky bits stay in the entry.
        {1, "-rwsr-Sr-T   1 ann  staff  12 Jan  1  2020 s", "s", 3, 12, 07744, "ann", "staff", -1},
        {1, "drwxrwxrwt   9 root root   4096 Jan  1  2020 tmp", "tmp", 1, -1, 01777, "root", "root", -1},
        {1, "-rwxr-sr-x   1 ann  mail   12 Jan  1  2020 g", "g", 3, 12, 02755, "ann", "mail", -1},
        // ISO dates of "ls --time-style": the name is everything after them.
        {1, "drwxr-xr-x 2 ann staff 4096 2019-12-24 12:34 iso dir", "iso dir", 1, -1, 0755, "ann", "staff",
         Local(2019, 12, 24, 12, 34)},
        {1, "-rw-r--r-- 1 ann staff 77 2019-12-24 12:34:56.123456789 +0100 full iso.txt", "full iso.txt", 3, 77, 0644,
         "ann", "staff", Local(2019, 12, 24, 12, 34, 56)},
        // Devices are neither files nor folders; their numbers are no size.
        {1, "crw-rw-rw-   1 root root   1,   3 Dec 24  2019 null", "null", -1, -1, 0666, "root", "root",
         Local(2019, 12, 24)},
        {1, "brw-rw----   1 root disk   8,   0 Dec 24  2019 sda", "sda", -1, -1, 0660, "root", "disk", -1},
        // A server that prints no group.
        {8, "-rw-r--r--   1 ann      5120 Dec 24  2019 x", "x", 3, 5120, 0644, "", "", Local(2019, 12, 24)},
        // The bracket form of some servers.
        {1, "- [RWCEAFMS] ann          512 Dec 24  2019    b.txt", "b.txt", 3, 512, kUnknownMode, "ann", "", -1},
        // Windows NT in DOS style.
        {11, "02-21-19  03:04PM       <DIR>          Projects", "Projects", 1, -1, kUnknownMode, "", "",
         Local(2019, 2, 21, 15, 4)},
        {11, "02-21-19  12:10AM            1024 a.txt", "a.txt", 3, 1024, kUnknownMode, "", "", Local(2019, 2, 21, 0, 10)},
        {11, "12-31-2099  11:59PM  7 late.txt", "late.txt", 3, 7, kUnknownMode, "", "", Local(2099, 12, 31, 23, 59)},
        // VMS.
        {2, "FOO.DIR;1   1/3   24-DEC-2019 12:34:56 [SYSTEM]", "[.FOO]", 1, -1, kUnknownMode, "[SYSTEM]", "",
         Local(2019, 12, 24, 12, 34, 56)},
        {2, "A.TXT;12   2/4   1-JAN-2020 00:01 [ANN]", "A.TXT;12", 3, -1, kUnknownMode, "[ANN]", "",
         Local(2020, 1, 1, 0, 1)},
        // VM/CMS.
        {4, "PROFILE  EXEC     A1 V         80         13          1 1999-09-13 14:31:41 -", "PROFILE.EXEC", 3,
         1040, kUnknownMode, "", "", Local(1999, 9, 13, 14, 31, 41)},
        {4, "TOOLS    DIR      -  -          -          -          - 2001-02-03 04:05:06 -", "TOOLS", 1, -1,
         kUnknownMode, "", "", Local(2001, 2, 3, 4, 5, 6)},
        {4, "tools    dir      -  -          -          -          - 2001-02-03 04:05:06 -", "tools", 1, -1,
         kUnknownMode, "", "", Local(2001, 2, 3, 4, 5, 6)},
        // EPLF.
        {1, "+i8388621.29609,m824255902,/,\tdev", "dev", 1, -1, kUnknownMode, "", "", int64_t(824255902) + 2082844800},
        {1, "+i8388621.44468,m839956783,r,s10376,up644,\tRFCEPLF", "RFCEPLF", 3, 10376, 0644, "", "",
         int64_t(839956783) + 2082844800},
        // Names only, folders marked by a slash.
        {6, "Folder/", "Folder", 1, -1, kUnknownMode, "", "", -1},
        {6, "file", "file", 3, -1, kUnknownMode, "", "", -1},
        // An unknown server type: the whole line is the name.
        {0, "drwxr-xr-x 2 a b 1 Jan 1 2020 x", "drwxr-xr-x 2 a b 1 Jan 1 2020 x", -1, -1, kUnknownMode, "", "", 0},
    };
    ExpectLines(cases);
}

// Lines close to the usual "links owner group size date" shape but not in
// it: the date is searched for, wherever it begins.
TEST(ListingParser, LinesOutOfTheUsualShapeFindTheirDate)
{
    const LineCase cases[] = {
        // A group named like a month, a size, then the date.
        {1, "-rw-r--r-- 1 ann Dec 5 Jan 24 2019 month group", "month group", 3, 5, 0644, "ann", "Dec",
         Local(2019, 1, 24)},
        // A group with a dash, a tab before the date, a size too large to hold.
        {1, "-rw-r--r-- 1 ann 1234-5 77 Jan 24  2019 dash group", "dash group", 3, 77, 0644, "ann", "1234-5",
         Local(2019, 1, 24)},
        {1, "-rw-r--r-- 1 ann staff 77\tJan 24  2019 tab", "tab", 3, 77, 0644, "ann", "staff", Local(2019, 1, 24)},
        {1, "-rw-r--r-- 1 ann staff 99999999999999999999999 Jan 24  2019 huge", "huge", 3, 999999999999999999, 0644,
         "ann", "staff", Local(2019, 1, 24)},
        // A device's numbers.
        {1, "crw-rw-rw- 1 root tty 5, 0 Dec 24 2019 tty", "tty", -1, -1, 0666, "root", "tty", Local(2019, 12, 24)},
        // No date where one should be: the last word is the name.
        {1, "-rw-r--r-- 1 ann staff 7 Jan 24 2019", "2019", 3, 7, 0644, "ann", "staff", 0},
    };
    ExpectLines(cases);
    // No group: the date right after the owner is still found.
    ParserFixture f;
    EXPECT_EQ(f.Parse("-rw-r--r-- 1 ann 2019-12-24 12:34 no group").ldate, Local(2019, 12, 24, 12, 34));
    EXPECT_STREQ(f.Parse("-rw-r--r-- 1 ann 2019-12-24 12:34 no group").name, "no group");
    EXPECT_NE(f.Parse("-rw-r--r-- 1 ann Jan 5 12:30 no group").ldate, 0);
    EXPECT_STREQ(f.Parse("-rw-r--r-- 1 ann Jan 5 12:30 no group").name, "no group");
}

TEST(ListingParser, TimesWithoutAYearFallInTheLastTwelveMonths)
{
    ParserFixture f;
    const int year = CurrentYear();
    // A time more than a day ahead of now belongs to last year.
    const std::time_t ahead = std::time(nullptr) + 3 * 86400;
    std::tm parts;
    localtime_r(&ahead, &parts);
    char line[128];
    std::strftime(line, sizeof line, "-rw-r--r--   1 ann  staff   1 %b %e %H:%M soon", &parts);
    const int aheadYear = parts.tm_year + 1900;
    EXPECT_EQ(f.Parse(line).ldate,
              Local(aheadYear - 1, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min));

    const std::time_t past = std::time(nullptr) - 3 * 86400;
    localtime_r(&past, &parts);
    std::strftime(line, sizeof line, "drwxr-xr-x   2 ann  staff   102 %b %e %H:%M Documents", &parts);
    const CodedFFname e = f.Parse(line);
    EXPECT_STREQ(e.name, "Documents");
    EXPECT_EQ(e.ldate, Local(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min));
    EXPECT_LE(parts.tm_year + 1900, year);
}

TEST(ListingParser, CountsUnixLinesAndDropsTotals)
{
    ParserFixture f;
    f.parser.Reset();
    EXPECT_EQ(f.Parse("total 48", true, true).name[0], '\0');
    EXPECT_EQ(f.Parse("\r\n", true, true).name[0], '\0');
    EXPECT_FALSE(f.parser.NoUnixLines());
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(f.Parse("plain name " + std::to_string(i), true, false).name,
                     ("plain name " + std::to_string(i)).c_str());
    }
    EXPECT_TRUE(f.parser.NoUnixLines());
    f.Parse("-rw-r--r--   1 ann  staff  5120 Dec 24  2019 a");
    EXPECT_FALSE(f.parser.NoUnixLines());
    EXPECT_FALSE(f.tentative);
    f.parser.Reset();
    EXPECT_EQ(f.parser.UnixLines(), 0u);

    // "not available" on the first line tells that the server type was wrong.
    f.serverType = 1;
    f.Parse("Listing not available here", true, true);
    EXPECT_EQ(f.serverType, 0);
}

TEST(ListingParser, VMSNamesWrapAndFollowTheSettings)
{
    ParserFixture f;
    f.serverType = 2;
    EXPECT_EQ(f.Parse("VERYLONGNAME.TXT;3").name[0], '\0');
    const CodedFFname joined = f.Parse("        2/4   24-DEC-2019 12:34:56 [ANN]");
    EXPECT_STREQ(joined.name, "VERYLONGNAME.TXT;3");
    EXPECT_EQ(f.Owner(joined), "[ANN]");
    EXPECT_EQ(f.Parse("Directory DISK$USER:[ANN]", true, true).name[0], '\0');
    EXPECT_EQ(f.Parse("Total of 3 files, 12/36 blocks.").name[0], '\0');
    EXPECT_STREQ(f.Parse("A.TXT;12   2/4   1-JAN-2020 00:01 [ANN]", true, false, true, true).name, "a.txt");
    EXPECT_STREQ(f.Parse("SUB.dir;1", false).name, "[.SUB]");
}

TEST(ListingParser, FactLinesAreReadAsTheyStand)
{
    ParserFixture f;
    const CodedFFname mlst = f.Parse(" type=file;size=42;UNIX.mode=0644; a.txt", true, false, false, false, true);
    EXPECT_STREQ(mlst.name, "a.txt");
    EXPECT_EQ(mlst.code, 3);
    EXPECT_EQ(mlst.size, 42);
    EXPECT_EQ(mlst.permissions, kCodedPermissionsValid | 0644);

    // The whole octal value, set-id and sticky bits included.
    const std::pair<const char*, uint32_t> modes[] = {{"04755", 04755}, {"0644", 0644}, {"01777", 01777},
                                                      {"0100644", 0644}, {"0648", 0}, {"755", 0}};
    for (const auto& [mode, expected] : modes) {
        SCOPED_TRACE(mode);
        const CodedFFname e =
            f.Parse(std::string(" type=file;UNIX.mode=") + mode + "; m.txt", true, false, false, false, true);
        EXPECT_EQ(e.permissions, expected ? kCodedPermissionsValid | expected : 0);
    }

    const CodedFFname dir = f.Parse(" Type=dir;Modify=20191224123456; x y", true, false, false, false, false, true);
    EXPECT_STREQ(dir.name, "x y");
    EXPECT_EQ(dir.code, 1);
    EXPECT_EQ(dir.size, -1);
    EXPECT_EQ(dir.ldate, parseServerTimestamp("20191224123456"));

    // A line that looks like facts only in part is an ordinary line.
    EXPECT_EQ(f.Parse(" odd line", true, false, false, false, false, true).code, -1);
    // A fact line that ends before its name is no entry.
    EXPECT_EQ(f.Parse(" type=file;", true, false, false, false, true).name[0], '\0');
}

TEST(ListingParser, MalformedLinesNeverReadPastTheirEnd)
{
    // Every prefix of real lines: whatever is read stays inside the line.
    const char* lines[] = {"-rw-r--r--   1 ann  staff  5120 Dec 24  2019 a b.txt",
                           "02-21-19  03:04PM       <DIR>          Projects",
                           "FOO.DIR;1   1/3   24-DEC-2019 12:34:56 [SYSTEM]", "+m824255902,/,\tdev",
                           "PROFILE  EXEC     A1 V         80         13          1 1999-09-13 14:31:41 -",
                           "- [RWCEAFMS] ann          512 Dec 24  2019    b.txt"};
    const int types[] = {1, 11, 2, 4, 18, 8};
    for (const char* line : lines) {
        for (int type : types) {
            ParserFixture f;
            f.serverType = type;
            const std::string whole = line;
            for (size_t n = 1; n <= whole.size(); ++n) {
                const CodedFFname e = f.Parse(whole.substr(0, n));
                ASSERT_LT(std::strlen(e.name), sizeof e.name);
                if (e.code != 3) {
                    ASSERT_EQ(e.size, -1);
                }
            }
        }
    }
}

TEST(ListingParser, NamesLongerThanAnEntryHoldsAreRefusedWhole)
{
    ParserFixture f;
    const std::string prefix = "-rw-r--r--   1 ann  staff  5120 Dec 24  2019 ";
    for (const size_t length : {size_t(511), size_t(512), size_t(5000)}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        CodedFFname entry;
        f.parser.ParseText(entry, prefix + name, true, false, kUTF8, false, false, false, false);
        if (length < sizeof entry.name) {
            EXPECT_EQ(entry.name, name);
            EXPECT_TRUE(f.parser.TooLongName().empty());
        } else {
            EXPECT_EQ(entry.name[0], '\0');
            EXPECT_EQ(f.parser.TooLongName(), name);
        }
    }
}

// Owners and groups that repeat are found again without the table's search:
// names of one length and first and last letter, names too long to be kept
// aside, and names beyond ASCII must each keep their own index, line after line.
TEST(ListingParser, RepeatedOwnersAndGroupsKeepTheirOwnNames)
{
    ParserFixture f;
    const std::vector<std::pair<std::string, std::string>> people = {
        {"ann", "staff"}, {"aon", "stuff"}, {"abn", "staff"}, {"root", "wheel"}, {"0", "0"}, {"1", "10"},
        {"www-data", "www-data"}, {"a-very-long-owner-name-of-thirty-two", "a-very-long-group-name-of-thirty-two"},
        {"a-very-long-owner-name-of-thirty-tw0", "a-very-long-group-name-of-thirty-tw0"},
        {"j\xc3\xb6rg", "g\xc3\xa4ste"}, {"jorg", "gaste"}, {"backup", "backup"}};
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < people.size(); ++i) {
            const auto& [owner, group] = people[(i * 5 + size_t(round)) % people.size()];
            SCOPED_TRACE(owner);
            const CodedFFname e = f.Parse("-rw-r--r--    1 " + owner + " " + group + "  5120 Dec 24  2019 notes.txt");
            EXPECT_EQ(f.Owner(e), owner);
            EXPECT_EQ(f.Group(e), group);
            EXPECT_STREQ(e.name, "notes.txt");
            EXPECT_EQ(e.size, 5120);
        }
    }
}

TEST(ListingEntries, InternedNamesKeepTheirIndexes)
{
    InternedStringTable table;
    EXPECT_EQ(table.StringAt(0), nullptr);
    const uint32_t staff = table.Intern("staff");
    EXPECT_EQ(staff, 1u);
    const uint32_t ann = table.Intern("ann");
    EXPECT_NE(ann, staff);
    EXPECT_EQ(table.Intern("staff"), staff);
    EXPECT_EQ(table.Intern("zed"), 11u);
    EXPECT_STREQ(table.StringAt(staff), "staff");
    EXPECT_STREQ(table.StringAt(ann), "ann");
    EXPECT_EQ(table.StringAt(100), nullptr);
    EXPECT_EQ(table.Count(), 3u);
}

}  // namespace
