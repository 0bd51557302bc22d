// A TLS server on 127.0.0.1 that sends each client a given number of bytes
// and then ends the connection with close_notify or cuts TCP without it, on
// TLS 1.2 or 1.3 only: for clients that must tell a complete stream from a
// cut one. It is tls_cut_server.py (Python's ssl module).
//
// Use: MakeTestCertificate (tls_test_server.h), construct, ASSERT_TRUE(start()),
// connect with TLS to host():port() and read to the end.
#pragma once

#include "peers/tls_test_server.h"

#include <cstdint>

namespace test_peers {

enum class TLSEnding { closeNotify, cut };

class TLSCutServer : public PeerServer {
public:
    TLSCutServer(TestCertificate certificate, const char* version, std::int64_t bytes, TLSEnding ending);

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepare() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;

private:
    TestCertificate certificate_;
    std::string version_;
    std::int64_t bytes_;
    TLSEnding ending_;
    std::uint16_t port_ = 0;
};

}  // namespace test_peers
