// `openssl s_server` answering TLS on 127.0.0.1 for a test, in its status-page
// mode: a client that sends "GET / HTTP/1.0" and a blank line gets a page
// that says, among other things, whether its session was "Reused" or "New".
// Certificates come from MakeTestCertificate: a self-signed certificate for
// the names given, made in the test's own folder.
//
// Use: MakeTestCertificate, construct with it and the protocol options
// ("-tls1_3"...), ASSERT_TRUE(start()), connect to host():port().
#pragma once

#include "peers/peer_server.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test_peers {

struct TestCertificate {
    std::filesystem::path certificate;  // PEM; also what a client trusts
    std::filesystem::path key;          // PEM, unencrypted
};

// A new key and self-signed certificate for the subject alternative names
// ("DNS:localhost,IP:127.0.0.1"), valid from now for two days, in folder.
::testing::AssertionResult MakeTestCertificate(const std::filesystem::path& folder, const std::string& names,
                                               TestCertificate& made);

class TLSTestServer : public PeerServer {
public:
    TLSTestServer(TestCertificate certificate, std::vector<std::string> options);

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepare() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;

private:
    TestCertificate certificate_;
    std::vector<std::string> options_;
    std::uint16_t port_ = 0;
};

}  // namespace test_peers
