/*
 * Writes through SystemLog and reads the log back from disk, and decodes the datagrams that
 * JournalDatagram builds without sending them. The file tests share a fixture that forces file
 * output and removes the current and rolled files first, so line counts and entry numbers can be
 * compared exactly. Lines reads a log file back, and DecodeJournalDatagram turns a datagram into a
 * map that is compared whole, so an extra or missing field fails too.
 */
#include "platform/system_log.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::LogLevel;
using platform::SystemLog;

namespace {

// A missing file gives no lines rather than an error, so the size checks in the tests report it.
// The line break that ends the last entry doesn't add an empty line.
std::vector<std::string> Lines(const fs::path& path)
{
    std::vector<std::string> lines;
    if (!fs::exists(path)) return lines;
    std::istringstream in(test_support::ReadFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every entry goes to the file, which each test starts without.
class SystemLogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LUDRA_LOG_FILE_ONLY", "1", 1);
        mPath = platform::SystemLogFilePath();
        // The empty suffix is the current file. The .4 file is removed too, because the rolling
        // test takes its presence as proof that one old file too many was kept.
        for (const char* suffix : {"", ".1", ".2", ".3", ".4"}) fs::remove(mPath.string() + suffix);
    }

    // Index 1 is the file rolled last; higher numbers are older.
    fs::path rolled(int index) const { return mPath.string() + "." + std::to_string(index); }

    fs::path mPath;
};

// The fields of a native journal datagram, decoding both field forms.
std::map<std::string, std::string> DecodeJournalDatagram(const std::string& datagram)
{
    std::map<std::string, std::string> fields;
    size_t pos = 0;
    while (pos < datagram.size()) {
        const size_t lineEnd = datagram.find('\n', pos);
        if (lineEnd == std::string::npos) {
            ADD_FAILURE() << "field without line break at " << pos;
            break;
        }
        const std::string head = datagram.substr(pos, lineEnd - pos);
        // A line with '=' is the text form, NAME=value. Splitting at the first '=' keeps later
        // ones in the value: MESSAGE=a=b gives "a=b".
        const size_t equals = head.find('=');
        if (equals != std::string::npos) {
            fields[head.substr(0, equals)] = head.substr(equals + 1);
            pos = lineEnd + 1;
            continue;
        }
        pos = lineEnd + 1;
        // A line without '=' is the name of a binary field. Eight bytes of length, the value and a
        // line break follow it; the value may hold line breaks itself, so only the length tells
        // where it ends.
        if (datagram.size() - pos < 8) {
            ADD_FAILURE() << "binary field " << head << " without its length";
            break;
        }
        uint64_t length = 0;
        // The length is little-endian, so the loop starts at the last byte. For "first\nsecond\n"
        // the bytes are 0D and seven 00, which gives 13. The cast to uint8_t keeps bytes above 7F
        // from being sign-extended.
        for (int i = 7; i >= 0; --i) length = length << 8 | static_cast<uint8_t>(datagram[pos + i]);
        pos += 8;
        if (datagram.size() - pos < length + 1 || datagram[pos + length] != '\n') {
            ADD_FAILURE() << "binary field " << head << " of wrong length";
            break;
        }
        fields[head] = datagram.substr(pos, length);
        pos += length + 1;
    }
    return fields;
}

}  // namespace

TEST_F(SystemLogFile, EntryIsOneLineWithTimeSubsystemCategoryAndLevel)
{
    EXPECT_FALSE(platform::SystemLogUsesJournal());
    const std::pair<LogLevel, const char*> levels[] = {
        {LogLevel::Debug, "debug"}, {LogLevel::Info, "info"},   {LogLevel::Default, "default"},
        {LogLevel::Error, "error"}, {LogLevel::Fault, "fault"},
    };
    for (const auto& [level, name] : levels) SystemLog(platform::kLogSubsystem, "transcript", level, name);
    // The line breaks, the carriage return and the backslash must come out as escapes; a raw break
    // would split the entry and make more than six lines.
    SystemLog(platform::kLogSubsystem, "stderr", LogLevel::Info, "abc\ndef\r\nC:\\path\n");

    const auto lines = Lines(mPath);
    ASSERT_EQ(lines.size(), 6u);
    const std::regex time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d )");
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(levels[i].second);
        EXPECT_TRUE(std::regex_search(lines[i], time)) << lines[i];
        const std::string rest = std::regex_replace(lines[i], time, "");
        EXPECT_EQ(rest, std::string("com.ludralabs.ludra transcript ") + levels[i].second + ": " + levels[i].second);
    }
    EXPECT_EQ(std::regex_replace(lines[5], time, ""), R"(com.ludralabs.ludra stderr info: abc\ndef\r\nC:\\path\n)");

    struct stat info {};
    ASSERT_EQ(::stat(mPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the log may name servers and users: owner only";
}

TEST_F(SystemLogFile, ConcurrentEntriesStayWholeLines)
{
    constexpr int kThreads = 8;
    constexpr int kEntries = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEntries; ++i) {
                // Letter and length follow from the thread and the entry number, with lengths from
                // 50 to 170. Text mixed in from another thread, or cut short, then fails the
                // pattern or the comparison below.
                const std::string body(50 + (i % 7) * 20, static_cast<char>('a' + t));
                SystemLog("thread" + std::to_string(t), "test", LogLevel::Info, std::to_string(i) + "|" + body);
            }
        });
    }
    for (auto& thread : threads) thread.join();

    const auto lines = Lines(mPath);
    ASSERT_EQ(lines.size(), size_t(kThreads * kEntries));
    const std::regex entry(R"(^\S+ thread(\d) test info: (\d+)\|([a-z]+)$)");
    // Pairs rather than a count, so that one entry written twice can't hide another that was lost.
    std::set<std::pair<int, int>> seen;
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, entry)) << line;
        const int t = std::stoi(match[1]);
        const int i = std::stoi(match[2]);
        EXPECT_EQ(match[3].str(), std::string(50 + (i % 7) * 20, static_cast<char>('a' + t)));
        seen.insert({t, i});
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kEntries));
}

TEST_F(SystemLogFile, RollsPastOneMebibyteKeepingThreeOldFiles)
{
    // Five rolls' worth of numbered entries: the three newest full files and
    // the current one must hold the last entries, in order, none missing.
    const std::string body(32 * 1024, 'x');
    // 32 bodies are exactly 1 MiB, so the text before them carries the 32nd entry past the limit.
    // The size bounds below leave room for about one entry beyond it.
    constexpr int kEntries = 5 * 33 + 3;
    for (int i = 0; i < kEntries; ++i) SystemLog("sub", "cat", LogLevel::Default, std::to_string(i) + " " + body);

    EXPECT_FALSE(fs::exists(rolled(4)));
    std::vector<int> numbers;
    // Oldest first, so that the collected numbers must rise by one across the file boundaries as
    // well.
    for (const fs::path& file : {rolled(3), rolled(2), rolled(1), mPath}) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file));
        if (file != mPath) {
            EXPECT_GT(fs::file_size(file), 1024u * 1024u);
            EXPECT_LT(fs::file_size(file), 1024u * 1024u + body.size() + 100);
        }
        for (const auto& line : Lines(file)) {
            const size_t colon = line.find("default: ");
            ASSERT_NE(colon, std::string::npos) << line.substr(0, 80);
            // "default: " is nine characters long, so the entry number starts at colon + 9; stoi
            // stops at the space before the body.
            numbers.push_back(std::stoi(line.substr(colon + 9)));
        }
    }
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), kEntries - 1);
    for (size_t i = 1; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "at " << i;
    EXPECT_GE(numbers.size(), 3u * 33u);
}

TEST_F(SystemLogFile, FileRemovedOrRolledElsewhereIsStartedAfresh)
{
    SystemLog("sub", "cat", LogLevel::Info, "first");
    fs::rename(mPath, rolled(1));  // as another process rolling the file does
    SystemLog("sub", "cat", LogLevel::Info, "second");
    // Takes the folder away along with both earlier entries. The third can only be found if the
    // logger makes the folder again and doesn't go on writing to a file it still holds open.
    fs::remove_all(mPath.parent_path());
    SystemLog("sub", "cat", LogLevel::Info, "third");

    const auto lines = Lines(mPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("info: third"), std::string::npos);
}

TEST(SystemLogJournal, DatagramCarriesTheFieldsInTheNativeForms)
{
    struct Case {
        const char* name;
        LogLevel level;
        std::string message;
        const char* priority;
    };
    // The priorities are syslog severities, where a lower number is more serious. Two messages
    // contain line breaks in the middle and at the end, and one also a NUL, so they need the
    // binary form.
    const Case cases[] = {
        {"plain text", LogLevel::Info, "220 Service ready", "6"},
        {"text with '='", LogLevel::Debug, "a=b", "7"},
        {"empty text", LogLevel::Default, "", "5"},
        {"line breaks", LogLevel::Error, "first\nsecond\n", "3"},
        {"NUL byte", LogLevel::Fault, std::string("a\0b\n", 4), "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string datagram = platform::JournalDatagram("com.ludralabs.ludra", "transcript", c.level, c.message);
        const std::map<std::string, std::string> expected = {
            {"MESSAGE", c.message},
            {"PRIORITY", c.priority},
            {"SYSLOG_IDENTIFIER", "ludra"},
            {"LUDRA_SUBSYSTEM", "com.ludralabs.ludra"},
            {"LUDRA_CATEGORY", "transcript"},
        };
        EXPECT_EQ(DecodeJournalDatagram(datagram), expected);
        // Also requires MESSAGE to be the first field. The binary form must be used exactly when
        // the message has a line break; '=' or empty text alone doesn't call for it.
        const bool binary = datagram.find("MESSAGE\n") == 0;
        EXPECT_EQ(binary, c.message.find('\n') != std::string::npos);
    }
}
