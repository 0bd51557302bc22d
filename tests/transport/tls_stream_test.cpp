/*
 * Connects CStreamCF to TLS servers on this machine and checks certificate validation, protocol
 * versions, how a stream's end is reported and session resumption. The fixture makes the
 * certificates and the trust store once. Most tests then start a server, let ConnectTLS run the
 * handshake to success or refusal, and look at the stream's result. StatusPage proves that a
 * session carries data and shows how the server saw it. Preferences are shared by the whole
 * program, so a test that changes one puts it back.
 */
#include "stream_test_support.h"

#include "peers/tls_cut_server.h"
#include "peers/tls_test_server.h"
#include "prefs/preferences_table.h"
#include "support/test_home.h"
#include "transport/tls.h"

#include <cstdlib>

using namespace transport_test;
using test_peers::TestCertificate;
using test_peers::TLSTestServer;

namespace {

constexpr long kBufferSize = 131072;

class TLSStream : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Once for the program: the trust store read at the first
        // connection stays, so a repeated run keeps these certificates.
        if (!trusted.certificate.empty()) return;
        const auto folder = test_support::MakeScratchFolder("certificates");
        // This certificate covers both names the validation cases accept, localhost and 127.0.0.1.
        ASSERT_TRUE(test_peers::MakeTestCertificate(folder / "trusted", "DNS:localhost,IP:127.0.0.1", trusted));
        ASSERT_TRUE(test_peers::MakeTestCertificate(folder / "untrusted", "DNS:localhost", untrusted));
        // The trust store of this test program holds the first certificate
        // alone; it is read when the first TLS connection is made.
        setenv("SSL_CERT_FILE", trusted.certificate.c_str(), 1);
        // Replaces the default certificate directory too, so the system's own authorities do not
        // count as trusted.
        setenv("SSL_CERT_DIR", folder.c_str(), 1);
    }

    struct Connection {
        Owner owner;
        // Declared after owner on purpose: the stream is given owner's address, and members are
        // destroyed in reverse, so Dispose runs while owner still exists.
        StreamPtr stream = MakeStream(owner);
    };

    // Connects with TLS from the start and waits until the handshake ended.
    static void ConnectTLS(Connection& c, test_peers::PeerServer& server, bool validate, const char* name)
    {
        ASSERT_FALSE(c.stream->Connect(server.host(), server.port(), 0, true, kBufferSize, true, validate, name,
                                       false, false));
        // Connected alone is not enough, since writing becomes possible only after the handshake.
        // A refused handshake also ends this wait without a failure; the caller reads Result to
        // tell the two apart.
        ASSERT_TRUE(RunUntil([&] { return (c.stream->Connected() && c.stream->CanWrite()) || c.stream->Disconnected(); }));
    }

    // The server's status page; it names the session "New" or "Reused".
    static std::string StatusPage(CStreamCF& stream)
    {
        const std::string request = "GET / HTTP/1.0\r\n\r\n";
        EXPECT_FALSE(stream.Write(request.data(), static_cast<int64_t>(request.size())));
        std::string page;
        EXPECT_TRUE(RunUntil([&] {
            EXPECT_FALSE(ReadAvailable(stream, page));
            // The page is complete at its closing tag, in either case. A disconnect ends the wait
            // too, and the caller then searches whatever came.
            return page.find("</HTML>") != std::string::npos || page.find("</html>") != std::string::npos ||
                   stream.Disconnected();
        }));
        return page;
    }

    static TestCertificate trusted;
    static TestCertificate untrusted;
};

TestCertificate TLSStream::trusted;
TestCertificate TLSStream::untrusted;

}  // namespace

TEST_F(TLSStream, CertificatesAreCheckedAgainstTheTrustStoreAndTheTypedName)
{
    struct Case {
        const char* what;
        bool trustedServer;
        bool validate;
        const char* name;
        DomainError expected;
    };
    // Each failing case has a twin with the same server and name but no validation, which must
    // connect; so the refusal comes from the check and not from the server.
    const Case cases[] = {
        {"valid name", true, true, "localhost", DomainError()},
        {"valid address", true, true, "127.0.0.1", DomainError()},
        {"other name", true, true, "files.example", transport::kTLSHostNameMismatch},
        {"other name, not validated", true, false, "files.example", DomainError()},
        {"unknown issuer", false, true, "localhost", transport::kTLSUnknownRootCert},
        {"unknown issuer, not validated", false, false, "localhost", DomainError()},
    };
    TLSTestServer trustedServer(trusted, {});
    TLSTestServer untrustedServer(untrusted, {});
    ASSERT_TRUE(trustedServer.start());
    ASSERT_TRUE(untrustedServer.start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connection connection;
        // The name to check is passed apart from the address: the connection goes to server.host()
        // in each case.
        ConnectTLS(connection, c.trustedServer ? trustedServer : untrustedServer, c.validate, c.name);
        EXPECT_EQ(connection.stream->Result(), c.expected);
        if (c.expected) {
            EXPECT_TRUE(connection.stream->Disconnected());
            EXPECT_TRUE(connection.stream->Result().IsCertificateTrustFailure());
            // The trust sheet shows what the server presented.
            EXPECT_FALSE(connection.stream->GetSSLCertificate().empty());
        } else {
            EXPECT_NE(StatusPage(*connection.stream).find("200 ok"), std::string::npos);
        }
    }
}

// A stream that ends without close_notify may have lost its tail: the stream
// reports its end either way, and says whether close_notify came.
TEST_F(TLSStream, EndWithoutCloseNotifyIsToldApartFromAProperEnd)
{
    // More than twice kBufferSize (2 * 131072 = 262144), so the data cannot pass through one
    // buffer's worth at once.
    constexpr int64_t kBytes = 300000;
    for (const char* version : {"1.2", "1.3"}) {
        for (const test_peers::TLSEnding ending : {test_peers::TLSEnding::closeNotify, test_peers::TLSEnding::cut}) {
            const bool proper = ending == test_peers::TLSEnding::closeNotify;
            SCOPED_TRACE(std::string("TLS ") + version + (proper ? ", close_notify" : ", cut"));
            test_peers::TLSCutServer server(trusted, version, kBytes, ending);
            ASSERT_TRUE(server.start());
            Connection connection;
            ConnectTLS(connection, server, true, "localhost");
            std::string received;
            ASSERT_TRUE(RunUntil([&] {
                EXPECT_FALSE(ReadAvailable(*connection.stream, received));
                return connection.stream->Disconnected();
            }));
            // Data that came between the last read and the disconnect can still be waiting, and
            // would otherwise be missing from the count.
            EXPECT_FALSE(ReadAvailable(*connection.stream, received));
            EXPECT_EQ(int64_t(received.size()), kBytes);
            // Even the cut leaves no error here, so a caller that needs to know whether the data
            // is whole has to ask TLSCloseNotifyReceived.
            EXPECT_FALSE(connection.stream->Result());
            EXPECT_EQ(connection.stream->TLSCloseNotifyReceived(), proper);
        }
    }
}

TEST_F(TLSStream, OldProtocolVersionsAreRefusedByDefault)
{
    // Security level 0 lets the server itself use the old version, so that the refusal comes from
    // the stream.
    TLSTestServer server(trusted, {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"});
    ASSERT_TRUE(server.start());
    Connection connection;
    ConnectTLS(connection, server, true, "localhost");
    EXPECT_TRUE(connection.stream->Disconnected());
    const DomainError result = connection.stream->Result();
    EXPECT_EQ(result.GetDomain(), kErrorDomainSSL);
    EXPECT_TRUE(result);
    // A refused version is an SSL error but not one about the certificate, unlike the failures in
    // the validation cases.
    EXPECT_FALSE(result.IsCertificateTrustFailure());
}

TEST_F(TLSStream, TLS1point0OnlyThroughItsPreference)
{
    TLSTestServer server(trusted, {"-tls1", "-cipher", "DEFAULT:@SECLEVEL=0"});
    ASSERT_TRUE(server.start());
    for (const bool limit : {false, true}) {
        SCOPED_TRACE(limit ? "limited to TLS 1.0" : "default");
        // Set before the stream is made, so that the handshake runs under it.
        LimitSSLToTLS1point0.Set(limit);
        Connection connection;
        ConnectTLS(connection, server, true, "localhost");
        // The same server has to be refused in the first round and accepted in the second.
        EXPECT_EQ(connection.stream->Connected() && !connection.stream->Result(), limit);
        if (limit) {
            EXPECT_NE(StatusPage(*connection.stream).find("New, TLSv1.0,"), std::string::npos);
        }
    }
    LimitSSLToTLS1point0.Set(false);
}

TEST_F(TLSStream, VersionRangeFollowsThePreferences)
{
    // The values are the protocol's own version numbers: 0x0301 is TLS 1.0, 0x0303 is TLS 1.2 and
    // 0x0304 is TLS 1.3. The second flag changes nothing: alone it gives the default range, and
    // together with the first it still gives TLS 1.0 only.
    const struct {
        bool limit, require;
        transport::TLSVersionRange range;
    } cases[] = {
        {false, false, {0x0303, 0x0304}},
        {false, true, {0x0303, 0x0304}},
        {true, false, {0x0301, 0x0301}},
        {true, true, {0x0301, 0x0301}},
    };
    for (const auto& c : cases) {
        const transport::TLSVersionRange range = transport::TLSVersionRangeFor(c.limit, c.require);
        EXPECT_EQ(range.minimum, c.range.minimum);
        EXPECT_EQ(range.maximum, c.range.maximum);
    }
}

TEST_F(TLSStream, ASecondConnectionResumesTheFirstOnesSession)
{
    for (const char* version : {"-tls1_2", "-tls1_3"}) {
        SCOPED_TRACE(version);
        // A new server for each version, so no session carries over from the round before.
        TLSTestServer server(trusted, {version});
        ASSERT_TRUE(server.start());

        // Lives outside the inner block, because it has to outlast the stream it is taken from.
        transport::SSLPeerID session;
        {
            Connection control;
            ConnectTLS(control, server, true, "localhost");
            ASSERT_FALSE(control.stream->Result());
            // Reading the page first also matters for TLS 1.3, where the server sends its session
            // tickets after the handshake and the client takes them in while reading.
            EXPECT_NE(StatusPage(*control.stream).find("New, "), std::string::npos);
            ASSERT_FALSE(control.stream->GetSSLPeerID(&session));
        }  // the first stream is gone; what the second holds stays valid

        // The second connection starts plain and switches to TLS, as a data
        // connection after the control connection's "AUTH TLS" would.
        Connection data;
        ASSERT_FALSE(data.stream->Connect(server.host(), server.port(), 0, true, kBufferSize, false, true, "localhost",
                                          false, false));
        ASSERT_TRUE(RunUntil([&] { return data.stream->Connected() || data.stream->Disconnected(); }));
        // Has to come before EnableSSL, because a session to resume is offered in the client's
        // first handshake message.
        data.stream->SetSSLPeerID(session);
        ASSERT_FALSE(data.stream->EnableSSL());
        EXPECT_FALSE(data.stream->CanWrite());  // until the handshake ends
        ASSERT_TRUE(RunUntil([&] { return data.stream->CanWrite() || data.stream->Disconnected(); }));
        ASSERT_FALSE(data.stream->Result());
        // The server's own word that it accepted the session; a full handshake would have
        // succeeded as well, but says "New".
        EXPECT_NE(StatusPage(*data.stream).find("Reused, "), std::string::npos);
    }
}
