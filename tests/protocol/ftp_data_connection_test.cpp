// Data connections against real servers on loopback: "EPSV", "PASV" and
// "PORT" with vsftpd, proftpd and pure-ftpd, in the clear and with TLS data
// connections that resume the control connection's session, and through
// SOCKS 4 and 5 gateways (active mode by BIND); "EPSV" refused falls back to
// "PASV" for the rest of the connection; a passive address other than the
// server's is not used.
#include "ftp_engine_driver.h"

#include "peers/dante_server.h"
#include "peers/proftpd_server.h"
#include "peers/pure_ftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/socks4a_gateway.h"
#include "peers/vsftpd_server.h"
#include "core/services_text_window.h"
#include "core/transcript.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"
#include "transport/line_stream.h"
#include "transport/stream_cf.h"
#include "transport/stream_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>
#include <set>

using test_peers::FtpPeerServer;
using test_peers::FtpSecurity;
using test_peers::FtpServerOptions;

namespace {

enum class Mode { epsv, pasv, port };

const char* Name(Mode mode)
{
    return mode == Mode::epsv ? "EPSV" : mode == Mode::pasv ? "PASV" : "PORT";
}

FtpServerOptions Options(FtpSecurity security)
{
    FtpServerOptions options;
    options.anonymous = false;
    options.localUser = true;
    options.security = security;
    return options;
}

class DataConnections : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        UseDataConnectionMagic.Set(false);
    }
    void TearDown() override
    {
        UseDataConnectionMagic.Set(true);
        PreferPassiveMode.Set(true);
        PreferEpsv.Set(true);
    }

    // The scripted server's account.
    static std::unique_ptr<FTP> LogInAsAnn(const test_peers::ScriptedFtpServer& server)
    {
        auto engine = ftp_test::MakeEngine();
        ftp_test::Login login;
        login.port = server.port();
        login.user = "ann";
        login.password = "secret-word";
        const DomainError result = ftp_test::LogIn(*engine, login);
        EXPECT_FALSE(result) << engine->ftp_server_message();
        return result ? nullptr : std::move(engine);
    }

    static void PutFiles(const FtpPeerServer& server)
    {
        for (const char* name : {"alpha.txt", "beta.txt"}) std::ofstream(server.userRoot() / name) << name;
    }

    // Opens a listing data connection in the mode, reads "NLST" through it
    // and checks the names.
    static void ListThrough(FtpPeerServer& server, Mode mode)
    {
        SCOPED_TRACE(server.name() + " " + Name(mode));
        PreferPassiveMode.Set(mode != Mode::port);
        PreferEpsv.Set(mode == Mode::epsv);
        auto engine = ftp_test::MakeEngine();
        ftp_test::Login login;
        login.port = server.port();
        login.user = server.account().name;
        login.password = server.account().password;
        if (server.usesTls()) login.authCode = authCode_TLS;
        ASSERT_FALSE(ftp_test::LogIn(*engine, login)) << engine->ftp_server_message();
        ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_set_mode(false, false); }));

        engine->DataLogic().Reset();
        const DomainError opened =
            ftp_test::Drive([&] { return engine->ftp_setup_dataconn(4096, true, false, nullptr); });
        ASSERT_FALSE(opened) << opened.GetDomain() << "," << opened.GetCode() << " " << engine->ftp_server_message()
                             << test_support::TextWindowState(GetTranscriptWindow())->text;
        EXPECT_EQ(engine->DataLogic().IsPassive(), mode != Mode::port);
        ASSERT_FALSE(engine->send_cmd_verbatim("NLST", nullptr));
        ASSERT_FALSE(ftp_test::Drive([&] {
            const DomainError read = engine->get_reply();
            return read == kLineNotComplete ? kDomainErrorInProgress : read;
        }));
        ASSERT_EQ(engine->ReplyCode() / 100, 1) << engine->ftp_server_message();

        std::set<std::string> names;
        CLineStream* listing = engine->ListingConnection();
        ftp_test::Drive([&] {
            char line[512];
            for (;;) {
                const DomainError read = listing->Getline(line, sizeof line);
                if (read == kLineNotComplete) return listing->Disconnected() ? DomainError() : kDomainErrorInProgress;
                if (read) return DomainError();
                // One server lists the folder's own entries too.
                if (std::strcmp(line, ".") != 0 && std::strcmp(line, "..") != 0) names.insert(line);
            }
        });
        EXPECT_EQ(names, (std::set<std::string>{"alpha.txt", "beta.txt"}));
        auto* transport = dynamic_cast<CStreamCF*>(listing->Transport());
        ASSERT_TRUE(transport);
        EXPECT_EQ(transport->TLSCloseNotifyReceived(), server.usesTls());
        EXPECT_FALSE(engine->ftp_disconnect_dataconn(true));
        ASSERT_FALSE(ftp_test::Drive([&] {
            const DomainError read = engine->get_reply();
            return read == kLineNotComplete ? kDomainErrorInProgress : read;
        }));
        EXPECT_EQ(engine->ReplyCode(), 226) << engine->ftp_server_message();
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_quit(); }));
    }
};

TEST_F(DataConnections, Vsftpd)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
        test_peers::VsftpdServer server(Options(security));
        PutFiles(server);
        // The server demands that data connections resume the control
        // connection's TLS session.
        if (security != FtpSecurity::plain) server.set("require_ssl_reuse", "YES");
        ASSERT_TRUE(server.start());
        for (Mode mode : {Mode::epsv, Mode::pasv, Mode::port}) ListThrough(server, mode);
    }
}

TEST_F(DataConnections, Proftpd)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
        test_peers::ProftpdServer server(Options(security));
        PutFiles(server);
        ASSERT_TRUE(server.start());
        for (Mode mode : {Mode::epsv, Mode::pasv, Mode::port}) ListThrough(server, mode);
    }
}

TEST_F(DataConnections, PureFtpd)
{
    FtpServerOptions options = Options(FtpSecurity::plain);
    options.anonymous = true;  // this harness server starts only with its anonymous folder
    test_peers::PureFtpdServer server(options);
    PutFiles(server);
    ASSERT_TRUE(server.start());
    for (Mode mode : {Mode::epsv, Mode::pasv, Mode::port}) ListThrough(server, mode);
}

TEST_F(DataConnections, ThroughSOCKSGatewaysActiveModeUsesBind)
{
    test_peers::VsftpdServer server(Options(FtpSecurity::plain));
    PutFiles(server);
    ASSERT_TRUE(server.start());
    for (uint16_t version : {uint16_t{0x400}, uint16_t{0x500}}) {
        SCOPED_TRACE(version == 0x400 ? "SOCKS 4" : "SOCKS 5");
        test_peers::DanteServer gateway(test_peers::DanteOptions{false});
        ASSERT_TRUE(gateway.start());
        UseSocksGateway.Set(true);
        SocksGateway.Set(gateway.host());
        SocksGatewayPort.Set(gateway.port());
        SocksVersion.Set(version);
        ListThrough(server, Mode::pasv);
        ListThrough(server, Mode::port);
        UseSocksGateway.Set(false);
    }
}

// A 4A gateway looks names up itself, so the control connection's peer
// address is unknown: the passive data connection goes to the server's
// name, through the same gateway.
TEST_F(DataConnections, PassiveModeThroughASOCKS4AGatewayGoesToTheServersName)
{
    test_peers::VsftpdServer server(Options(FtpSecurity::plain));
    PutFiles(server);
    ASSERT_TRUE(server.start());
    test_peers::Socks4AGateway gateway;
    ASSERT_TRUE(gateway.start());
    UseSocksGateway.Set(true);
    SocksGateway.Set(gateway.host());
    SocksGatewayPort.Set(gateway.port());
    SocksVersion.Set(0x430);
    ListThrough(server, Mode::pasv);
    UseSocksGateway.Set(false);
    const std::vector<std::string> requests = gateway.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "127.0.0.1 " + std::to_string(server.port()));
    EXPECT_EQ(requests[1].substr(0, 10), "127.0.0.1 ");
}

// Listening sockets on every port of a range but one.
struct PortsTakenButOne {
    std::vector<int> sockets;
    uint16_t first = 0;
    uint16_t free = 0;

    explicit PortsTakenButOne(uint16_t count)
    {
        for (uint16_t base = 41000; base < 60000 && free == 0; base += count) {
            Release();
            bool all = true;
            for (uint16_t port = base; port < base + count && all; ++port) {
                const int s = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(port);
                all = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(s, 1) == 0;
                sockets.push_back(s);
            }
            if (!all) continue;
            first = base;
            free = uint16_t(base + count / 2);
            close(sockets[count / 2]);
            sockets.erase(sockets.begin() + count / 2);
        }
    }
    ~PortsTakenButOne() { Release(); }
    void Release()
    {
        for (int s : sockets) close(s);
        sockets.clear();
    }
};

TEST_F(DataConnections, ActiveModeTriesOtherPortsOfTheRangeWhenOneIsTaken)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("ann", "secret-word");
    ASSERT_TRUE(server.start());
    constexpr uint16_t kRange = 32;
    PortsTakenButOne taken(kRange);
    ASSERT_NE(taken.free, 0);
    DataPortMin.Set(taken.first);
    DataPortMax.Set(uint16_t(taken.first + kRange - 1));
    PreferPassiveMode.Set(false);
    auto engine = LogInAsAnn(server);
    ASSERT_TRUE(engine);
    const DomainError opened = ftp_test::Drive([&] { return engine->ftp_setup_dataconn(4096, true, false, nullptr); });
    DataPortMin.Set(1024);
    DataPortMax.Set(65535);
    ASSERT_FALSE(opened) << opened.GetDomain() << "," << opened.GetCode();
    EXPECT_EQ(engine->ListingConnection()->Transport()->LocalPort(), taken.free);
    EXPECT_FALSE(engine->ftp_disconnect_dataconn(true));
}

TEST_F(DataConnections, RefusedEPSVFallsBackToPASVForTheConnection)
{
    test_peers::ScriptedFtpServer server;
    server.setReply("EPSV", {"500 EPSV not understood"});
    server.setAccount("ann", "secret-word");
    std::ofstream(server.root() / "one.txt") << "1";
    ASSERT_TRUE(server.start());
    PreferPassiveMode.Set(true);
    PreferEpsv.Set(true);
    auto engine = LogInAsAnn(server);
    ASSERT_TRUE(engine);
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_setup_dataconn(4096, true, false, nullptr); }));
        EXPECT_FALSE(engine->ftp_disconnect_dataconn(true));
    }
    const std::vector<std::string> commands = server.commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "EPSV"), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "PASV"), 2);
}

TEST_F(DataConnections, PassiveAddressOtherThanTheServersIsNotTrusted)
{
    using transport_test::RawSocket;
    RawSocket listener = RawSocket::Listen();
    const uint16_t port = listener.port();
    test_peers::ScriptedFtpServer server;
    server.setAccount("ann", "secret-word");
    server.setReply("PASV", {"227 Entering Passive Mode (10,9,8,7," + std::to_string(port / 256) + "," +
                                 std::to_string(port % 256) + ")"});
    ASSERT_TRUE(server.start());
    PreferPassiveMode.Set(true);
    PreferEpsv.Set(false);
    auto engine = LogInAsAnn(server);
    ASSERT_TRUE(engine);
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_setup_dataconn(4096, true, false, nullptr); }));
    // The connection went to the server's own address; the named address
    // stays known for server-to-server transfers.
    EXPECT_TRUE(listener.Accept().valid());
    EXPECT_EQ(engine->DataAddress(), 0x0A090807u);
    EXPECT_EQ(engine->DataPort(), port);
    EXPECT_FALSE(engine->ftp_disconnect_dataconn(true));
}

}  // namespace
