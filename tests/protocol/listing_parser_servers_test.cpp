// The listing lines real servers send, read by the parser: each server lists
// a folder the test made (a file with a known date, a folder with a blank in
// its name, a link) and the entries must describe those items.
#include "protocol/ftp/listing_parser.h"

#include "core/dates1904.h"
#include "peers/curl_client.h"
#include "peers/proftpd_server.h"
#include "peers/pure_ftpd_server.h"
#include "peers/vsftpd_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kUTF8 = 0x08000100;

int64_t Local(int year, int month, int day)
{
    LongDateRec record{};
    record.year = int16_t(year);
    record.month = int16_t(month);
    record.day = int16_t(day);
    int64_t seconds = 0;
    LongDateRecToMacSeconds(record, seconds);
    return seconds;
}

void MakeFixture(const fs::path& root)
{
    std::ofstream(root / "a b.txt") << "hello\n";
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    // 24 December 2019, noon local time: the date lines show without a time.
    std::tm noon{};
    noon.tm_year = 119;
    noon.tm_mon = 11;
    noon.tm_mday = 24;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    times[1].tv_sec = std::mktime(&noon);
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "a b.txt").c_str(), times, 0), 0);
    fs::create_directory(root / "sub dir");
    fs::create_symlink("a b.txt", root / "link");
}

// Every line of the server's LIST, parsed as the listing code parses them.
std::map<std::string, CodedFFname> ListThrough(test_peers::FtpPeerServer& server)
{
    InternedStringTable names;
    int serverType = 1;  // UNIX, as SYST tells all three
    ListingParser parser(names, [&] { return serverType; }, [&](int type) { serverType = type; },
                         [&] { return serverType != 0; }, [](bool) {});
    const auto listing = test_peers::RunCurl(test_peers::CurlFtpArguments(server, ""));
    EXPECT_EQ(listing.status, 0) << listing.output;
    std::map<std::string, CodedFFname> entries;
    std::istringstream lines(listing.output);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        CodedFFname entry;
        std::strncpy(entry.name, line.c_str(), sizeof entry.name - 1);
        parser.ParseLine(entry, true, first, kUTF8, false, true, false, false);
        first = false;
        if (entry.name[0] != '\0') entries[entry.name] = entry;
    }
    EXPECT_FALSE(parser.NoUnixLines());
    return entries;
}

template <class Server>
void ExpectTheFixtureListed()
{
    Server server(test_peers::FtpServerOptions{});
    MakeFixture(server.anonymousRoot());
    ASSERT_TRUE(server.start());
    auto entries = ListThrough(server);
    ASSERT_TRUE(entries.count("a b.txt")) << "listed: " << entries.size();
    EXPECT_EQ(entries["a b.txt"].code, DOC_FF_CODE);
    EXPECT_EQ(entries["a b.txt"].size, 6);
    EXPECT_EQ(entries["a b.txt"].ldate, Local(2019, 12, 24));
    EXPECT_TRUE(entries["a b.txt"].HasValidPermissions());
    ASSERT_TRUE(entries.count("sub dir"));
    EXPECT_EQ(entries["sub dir"].code, FOLDER_FF_CODE);
    EXPECT_EQ(entries["sub dir"].size, -1);
    // A link shows as a link or, where the server follows it, as the file.
    ASSERT_TRUE(entries.count("link"));
    EXPECT_TRUE(entries["link"].code == ALIAS_FF_CODE || entries["link"].code == DOC_FF_CODE);
}

TEST(ListingLinesFromServers, Vsftpd)
{
    ExpectTheFixtureListed<test_peers::VsftpdServer>();
}

TEST(ListingLinesFromServers, Proftpd)
{
    ExpectTheFixtureListed<test_peers::ProftpdServer>();
}

TEST(ListingLinesFromServers, PureFtpd)
{
    ExpectTheFixtureListed<test_peers::PureFtpdServer>();
}

}  // namespace
