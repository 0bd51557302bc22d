// Files moved through a transfer window's steps over FTP and FTPS with
// protected data connections (vsftpd, which requires TLS session reuse on
// them): downloads and uploads byte for byte, a missing file reported on
// the same connection, text whose line ends come out as curl's do, and the
// resume records that downloads leave in the preferences file.
#include "engine/commands/commands.h"
#include "engine/connect/connect.h"
#include "engine/commands/do_command.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "engine/files/window_transfer_data.h"
#include "model/coded_ffname.h"
#include "model/protocol.h"
#include "peers/curl_client.h"
#include "peers/scripted_ftp_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/sftp_window.h"
#include "support/test_home.h"
#include "transfer/mac_formats.h"
#include "support/engine/window_login.h"
#include "system/alias.h"
#include "engine/window/stop.h"
#include "platform/property_list.h"
#include "platform/user_defaults.h"
#include "core/finder_info.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;
using test_peers::FtpSecurity;
using test_peers::VsftpdServer;

namespace {

std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = char(generator());
    if (!bytes.empty()) bytes[0] = 'x';  // no decoder takes it for one of its formats
    return bytes;
}

std::string Sha256(const fs::path& file)
{
    return RunCommand("sha256sum '" + file.string() + "' | cut -d' ' -f1").output;
}

class FtpWindowTest : public EngineWindowTest, public ::testing::WithParamInterface<FtpSecurity> {
protected:
    FtpWindowTest() : EngineWindowTest(false) {}

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        DisableAutoRetry.Set(true);
        local = MakeScratchFolder("local");
        server = std::make_unique<VsftpdServer>(
            test_peers::FtpServerOptions{.anonymous = false, .localUser = true, .security = GetParam()});
        if (GetParam() != FtpSecurity::plain) server->set("ssl_ciphers", "HIGH");
        ASSERT_TRUE(server->start());
        LogIn();
    }
    void TearDown() override
    {
        DisableAutoRetry.Set(false);
        EngineWindowTest::TearDown();
        server.reset();
    }

    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        return platform::RunLoop::Main().runUntil(done, limit);
    }
    bool Resting() const
    {
        return tw->ludra_state == IDLE || tw->ludra_state == NOT_CONNECTED || tw->ludra_state == IDLE_DISC;
    }

    void LogIn()
    {
        const bool tls = GetParam() != FtpSecurity::plain;
        auto options = tls ? boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Private)
                           : nullptr;
        auto spec = boost::make_shared<RemoteItemSpec>(tls ? IProtocol::FTPS : IProtocol::FTP, "127.0.0.1",
                                                       server->port(), server->account().name,
                                                       server->account().password, "", options);
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
        ASSERT_TRUE(RunUntil([&] { return Resting() || tw->ludra_state == CONNECTING_ASK_SSL_CERT_ERROR; }));
        if (tw->ludra_state == CONNECTING_ASK_SSL_CERT_ERROR) {
            accept_certificate(tw, server->certificate().der());
            ASSERT_TRUE(RunUntil([&] { return Resting(); }));
        }
        ASSERT_EQ(tw->ludra_state, IDLE);
        tw->download_mode = "Binary";
    }

    std::unique_ptr<VsftpdServer> server;
    fs::path local;
};

TEST_P(FtpWindowTest, DownloadsAndUploadsAreByteExact)
{
    for (size_t size : {size_t(0), size_t(1), size_t(131071), size_t(131072), size_t(131073), size_t(3'000'017)}) {
        SCOPED_TRACE(size);
        const std::string name = "file-" + std::to_string(size);
        WriteFile(server->userRoot() / name, RandomBytes(size, unsigned(size)));
        StartWindowGet(tw, name, int64_t(size), local);
        ASSERT_TRUE(RunUntil([&] { return Resting(); }));
        EXPECT_EQ(tw->ludra_state, IDLE);
        ASSERT_TRUE(fs::exists(local / name));
        EXPECT_EQ(Sha256(local / name), Sha256(server->userRoot() / name));

        const fs::path outgoing = local / ("up-" + name);
        WriteFile(outgoing, RandomBytes(size, unsigned(size) + 7));
        ASSERT_EQ(StartWindowPut(tw, outgoing, "put-" + name), 0);
        ASSERT_TRUE(RunUntil([&] { return Resting(); }));
        EXPECT_EQ(tw->ludra_state, IDLE);
        ASSERT_TRUE(fs::exists(server->userRoot() / ("put-" + name)));
        EXPECT_EQ(Sha256(server->userRoot() / ("put-" + name)), Sha256(outgoing));
    }
}

TEST_P(FtpWindowTest, MissingFileIsReportedOnTheSameConnection)
{
    const GFTP* connection = tw->protocol.get();
    StartWindowGet(tw, "missing", 10, local);
    ASSERT_TRUE(RunUntil([&] { return Resting(); }));
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_EQ(tw->protocol.get(), connection);
    EXPECT_FALSE(EngineCallsStartingWith("ErrorSheet").empty());
    EXPECT_FALSE(fs::exists(local / "missing"));
}

TEST_P(FtpWindowTest, TextDownloadMatchesCurlInAsciiMode)
{
    // Line ends of every kind, some CR LF pairs across the chunks.
    std::string text;
    for (int line = 0; line < 30000; ++line) {
        text += std::string(size_t(line % 11), char('a' + line % 26));
        const char* ends[] = {"\r\n", "\n", "\r\n\r\n"};
        text += ends[line % 3];
    }
    WriteFile(server->userRoot() / "notes.txt", text);
    tw->download_mode = "Text";
    StartWindowGet(tw, "notes.txt", int64_t(text.size()), local, false);
    ASSERT_TRUE(RunUntil([&] { return Resting(); }));
    ASSERT_EQ(tw->ludra_state, IDLE);

    const fs::path byCurl = local / "curl-notes.txt";
    std::vector<std::string> arguments = test_peers::CurlFtpArguments(*server, "notes.txt");
    arguments.insert(arguments.begin(), {"--use-ascii", "-o", byCurl.string()});
    const auto curl = test_peers::RunCurl(arguments, server->account().name, server->account().password);
    ASSERT_EQ(curl.status, 0) << curl.output;
    EXPECT_EQ(Sha256(local / "notes.txt"), Sha256(byCurl));
}

INSTANTIATE_TEST_SUITE_P(Security, FtpWindowTest, ::testing::Values(FtpSecurity::plain, FtpSecurity::explicitTls),
                         [](const auto& info) { return info.param == FtpSecurity::plain ? "FTP" : "FTPS"; });

// A window logged in to the scripted FTP server, in binary mode.
class ScriptedServerWindowTest : public EngineWindowTest {
protected:
    ScriptedServerWindowTest() : EngineWindowTest(false) {}
    // What the test sets before the server starts.
    virtual void PrepareServer() {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        local = MakeScratchFolder("local");
        server.setAccount("joe", "secret");
        PrepareServer();
        ASSERT_TRUE(server.start());
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server.port(), "joe",
                                                       std::string("secret"), "", nullptr);
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
        ASSERT_TRUE(RunUntilResting());
        ASSERT_EQ(tw->ludra_state, IDLE);
        tw->download_mode = "Binary";
    }
    bool RunUntilResting()
    {
        return platform::RunLoop::Main().runUntil(
            [&] {
                return !tw->polling && (tw->ludra_state == IDLE || tw->ludra_state == NOT_CONNECTED ||
                                        tw->ludra_state == IDLE_DISC);
            },
            std::chrono::seconds(60));
    }

    test_peers::ScriptedFtpServer server;
    fs::path local;
};

// A server's refusal of a transfer (a 5xx reply to RETR or STOR) is its
// answer about that file: reported at once, never retried, and the window
// stays connected, with automatic retries on.
class RefusedTransferTest : public ScriptedServerWindowTest {
protected:
    void PrepareServer() override
    {
        DisableAutoRetry.Set(false);
        RetryDelay.Set(0);
        server.setReply("STOR", {"550 Not allowed here."});
    }
    size_t Sent(const std::string& word)
    {
        const auto commands = server.commands();
        return size_t(std::count_if(commands.begin(), commands.end(),
                                    [&](const std::string& line) { return line.rfind(word + " ", 0) == 0; }));
    }
    void ExpectReportedOnTheSameConnection(const GFTP* connection)
    {
        EXPECT_EQ(tw->ludra_state, IDLE);
        EXPECT_EQ(tw->protocol.get(), connection);
        EXPECT_EQ(EngineCallsStartingWith("ErrorSheet").size(), 1u);
        EXPECT_FALSE(tw->retrying);
    }
};

TEST_F(RefusedTransferTest, MissingFileEndsAtOnceWithOneRetrieve)
{
    const GFTP* connection = tw->protocol.get();
    StartWindowGet(tw, "missing", 10, local);
    ASSERT_TRUE(RunUntilResting());
    EXPECT_EQ(Sent("RETR"), 1u) << ::testing::PrintToString(server.commands());
    ExpectReportedOnTheSameConnection(connection);
    EXPECT_FALSE(fs::exists(local / "missing"));
}

TEST_F(RefusedTransferTest, RefusedStoreEndsAtOnceWithOneStore)
{
    const GFTP* connection = tw->protocol.get();
    WriteFile(local / "up.txt", "refused");
    ASSERT_EQ(StartWindowPut(tw, local / "up.txt", "up.txt"), 0);
    ASSERT_TRUE(RunUntilResting());
    EXPECT_EQ(Sent("STOR"), 1u) << ::testing::PrintToString(server.commands());
    ExpectReportedOnTheSameConnection(connection);
}

// A name no command line can carry (a CR or LF in it) is refused before
// anything is sent: that refusal is the engine's own, and trying again,
// with or without a new connection, could only refuse it again.
TEST_F(RefusedTransferTest, ANameWithALineBreakIsRefusedOnceAndNeverSent)
{
    const GFTP* connection = tw->protocol.get();
    for (const char* name : {"two\rlines", "two\nlines"}) {
        SCOPED_TRACE(name);
        EngineCalls().clear();
        StartWindowGet(tw, name, 10, local);
        ASSERT_TRUE(RunUntilResting());
        EXPECT_EQ(Sent("RETR"), 0u) << ::testing::PrintToString(server.commands());
        ExpectReportedOnTheSameConnection(connection);
        const std::vector<std::string> sheets = EngineCallsStartingWith("ErrorSheet");
        ASSERT_FALSE(sheets.empty());
        EXPECT_EQ(sheets[0].rfind("ErrorSheet -30033", 0), 0u) << sheets[0];
    }
    EXPECT_EQ(Sent("USER"), 1u) << "no reconnection";
}

// A download's resume record, as the preferences file on disk holds it
// (what a program killed at that moment leaves for its next run): a file
// that arrives whole within a moment leaves no record and costs no write of
// it; a download that lasts longer has a stored record while it runs,
// naming its partial file and how far it got, so that it can be resumed.
class ResumeRecordTest : public ScriptedServerWindowTest {
protected:
    static constexpr const char* kRecordsKey = "ResumeDownloadRecords";
    // The cancelled download of an earlier case keeps its record, as it
    // should: each case starts with none stored.
    void SetUp() override
    {
        auto& defaults = platform::UserDefaults::Domain(platform::kApplicationDomain);
        defaults.removeValue(kRecordsKey);
        defaults.synchronize();
        ScriptedServerWindowTest::SetUp();
    }
    void PrepareServer() override
    {
        // Every file arrives in several pieces.
        server.setThrottle(1000000);
        WriteFile(server.root() / "small.bin", RandomBytes(300000, 11));
        WriteFile(server.root() / "slow.bin", RandomBytes(size_t(8) << 20, 12));
    }
    // The engine's time from now on moves only when the test moves it.
    FakeEngineClock* FreezeTime()
    {
        auto clock = std::make_unique<FakeEngineClock>();
        clock->Set(EngineTickCount());
        FakeEngineClock* frozen = clock.get();
        InstallEngineClock(std::move(clock));
        return frozen;
    }
    // The stored records' values, read from the file as a new run would.
    static std::vector<std::string> StoredRecords()
    {
        const fs::path file = platform::UserDefaults::Domain(platform::kApplicationDomain).filePath();
        const auto domain = platform::As<platform::Dictionary>(platform::ReadPropertyListFile(file).value);
        std::vector<std::string> records;
        const auto stored = domain ? platform::As<platform::Dictionary>(domain->find(kRecordsKey)) : nullptr;
        if (stored == nullptr) return records;
        for (const auto& [key, value] : *stored)
            if (const auto data = platform::As<platform::Data>(value)) records.emplace_back(data->view());
        return records;
    }
    static bool StoredKeyPresent()
    {
        const fs::path file = platform::UserDefaults::Domain(platform::kApplicationDomain).filePath();
        const auto domain = platform::As<platform::Dictionary>(platform::ReadPropertyListFile(file).value);
        return domain && domain->contains(kRecordsKey);
    }
};

TEST_F(ResumeRecordTest, OnlyADownloadThatOutlivesAMomentIsRecorded)
{
    FakeEngineClock* clock = FreezeTime();
    StartWindowGet(tw, "small.bin", 300000, local);
    clock->Advance(30);  // half a second: less than the moment
    ASSERT_TRUE(RunUntilResting());
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
    EXPECT_EQ(ReadFile(local / "small.bin"), ReadFile(server.root() / "small.bin"));
    EXPECT_FALSE(StoredKeyPresent()) << "a record was written and removed for a file that came at once";

    StartWindowGet(tw, "slow.bin", int64_t(8) << 20, local);
    clock->Advance(61);  // past the moment
    std::vector<std::string> stored;
    ASSERT_TRUE(platform::RunLoop::Main().runUntil(
        [&] {
            stored = StoredRecords();
            return !stored.empty() || tw->ludra_state == IDLE;
        },
        std::chrono::seconds(30)));
    ASSERT_EQ(stored.size(), 1u) << "no record on disk while the download ran";
    EXPECT_EQ(tw->ludra_state, GET_RETRIEVING);
    // The stored form: the tag, the record's length, then the record, whose
    // data fork length sits at 82 and the bytes received at 184.
    ASSERT_GE(stored[0].size(), 8u + 232u);
    EXPECT_EQ(stored[0].substr(0, 4), "6TSR");
    auto number = [&](size_t at) {
        int64_t value = 0;
        std::memcpy(&value, stored[0].data() + 8 + at, sizeof value);
        return value;
    };
    EXPECT_GT(number(184), 0);
    EXPECT_LT(number(184), int64_t(8) << 20);
    EXPECT_NE(stored[0].find((local / "slow.bin").filename().string()), std::string::npos);
    FinderInfoBytes info{};
    ASSERT_EQ(GetFileFinderInfo(local / "slow.bin", info), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data()), 8), "LtmpLdRa");  // a download in progress
    EXPECT_GE(int64_t(fs::file_size(local / "slow.bin")), number(82));

    cancel_command(tw);
    ASSERT_TRUE(RunUntilResting());
}

// In automatic mode a file's type decides its mode: text types move as text
// ("TYPE A"), every other type as binary ("TYPE I").
class AutomaticModeTest : public ScriptedServerWindowTest {
protected:
    void SetUp() override
    {
        ScriptedServerWindowTest::SetUp();
        tw->download_mode = "Automatic";
        UseDownloadFolder.Set(true);
        DownloadFolder.Set(Utilities::Alias(Utilities::FileRef(local.string(), true)));
    }
    void TearDown() override
    {
        UseDownloadFolder.Set(false);
        ScriptedServerWindowTest::TearDown();
    }
    // A download started as the Get command starts it, so that the step
    // that chooses the mode runs.
    void Download(const std::string& name, int64_t size)
    {
        tw->cur_name = CodedFFname();
        tw->cur_name.SetName(name.c_str());
        tw->cur_name.code = DOC_FF_CODE;
        tw->cur_name.size = size;
        tw->last_cmd = cmd_Get;
        set_state(tw, GET_NO_CHNG_DIR);
        ASSERT_TRUE(RunUntilResting());
        EXPECT_EQ(tw->ludra_state, IDLE);
    }
    // The last "TYPE" command sent before the command that moves the file.
    std::string TypeBefore(const std::string& transfer)
    {
        std::string type;
        for (const std::string& line : server.commands()) {
            if (line.rfind("TYPE ", 0) == 0) type = line;
            if (line == transfer) return type;
        }
        return "(no " + transfer + ")";
    }
};

TEST_F(AutomaticModeTest, TheNamesTypeChoosesTextOrBinary)
{
    WriteFile(server.root() / "notes.txt", "line one\r\nline two\r\n");
    WriteFile(server.root() / "data.bin", RandomBytes(4096, 3));
    Download("notes.txt", 20);
    Download("data.bin", 4096);
    WriteFile(local / "up.txt", "uploaded\n");
    ASSERT_EQ(StartWindowPut(tw, local / "up.txt", "up.txt", 1), 0);
    ASSERT_TRUE(RunUntilResting());
    ASSERT_EQ(StartWindowPut(tw, local / "data.bin", "up.bin", 1), 0);
    ASSERT_TRUE(RunUntilResting());
    EXPECT_EQ(TypeBefore("RETR notes.txt"), "TYPE A") << ::testing::PrintToString(server.commands());
    EXPECT_EQ(TypeBefore("RETR data.bin"), "TYPE I") << ::testing::PrintToString(server.commands());
    EXPECT_EQ(TypeBefore("STOR up.txt"), "TYPE A") << ::testing::PrintToString(server.commands());
    EXPECT_EQ(TypeBefore("STOR up.bin"), "TYPE I") << ::testing::PrintToString(server.commands());
    EXPECT_EQ(Sha256(local / "data.bin"), Sha256(server.root() / "data.bin"));
}

TEST_F(AutomaticModeTest, BinHexArrivesAsTextAndIsDecoded)
{
    const transfer_test::MacFile source = transfer_test::SampleMacFile();
    const std::string encoded = transfer_test::ThroughMacutilsBinHex(source, MakeScratchFolder("binhex"));
    WriteFile(server.root() / "x.hqx", encoded);
    Download("x.hqx", int64_t(encoded.size()));
    EXPECT_EQ(TypeBefore("RETR x.hqx"), "TYPE A") << ::testing::PrintToString(server.commands());
    ASSERT_TRUE(fs::exists(local / source.name)) << ::testing::PrintToString(test_support::RunCommand(
        "ls -la '" + local.string() + "'").output);
    EXPECT_EQ(ReadFile(local / source.name), source.data);
    EXPECT_FALSE(fs::exists(local / "x.hqx"));
}

}  // namespace
