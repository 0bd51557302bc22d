// The control connection of an FTPS server (explicit "AUTH TLS") whose
// downloads come from a TLSCutServer: every RETR names that server's port
// for its data and is answered 150, then 226, whatever becomes of the data.
// It is ftps_cut_control.py (Python's ssl module).
//
// Use: start the TLSCutServer, construct with its port and the SIZE reply,
// ASSERT_TRUE(start()), log in with TLS to 127.0.0.1:port() (any user).
#pragma once

#include "peers/tls_test_server.h"

#include <cstdint>
#include <string>

namespace test_peers {

class FtpsCutControl : public PeerServer {
public:
    // sizeReply: the reply to SIZE as it stands ("213 1000", "550 No size").
    FtpsCutControl(TestCertificate certificate, std::uint16_t dataPort, std::string sizeReply);

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepare() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;

private:
    TestCertificate certificate_;
    std::uint16_t dataPort_;
    std::string sizeReply_;
    std::uint16_t port_ = 0;
};

}  // namespace test_peers
