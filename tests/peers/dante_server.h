// dante (danted) as a SOCKS gateway for a test, on 127.0.0.1: SOCKS 4 and 5
// without authentication (dante does not speak SOCKS 4A: it takes the 4A
// marker address 0.0.0.x for the destination and refuses it), or SOCKS 5 with a user name and password
// (dante checks them against the system's accounts: the test account). It
// lets clients reach only 127.0.0.1, where the test's other servers listen.
//
// Use: construct with or without a password, ASSERT_TRUE(start()), point the
// client's SOCKS settings at host():port(); with a password, log in as
// account().name with account().password. SOCKS 4 has no passwords, so a
// gateway that demands one refuses SOCKS 4 clients.
#pragma once

#include "peers/peer_server.h"
#include "peers/test_account.h"

namespace test_peers {

struct DanteOptions {
    bool requirePassword = false;
};

class DanteServer : public PeerServer {
public:
    explicit DanteServer(DanteOptions options = {});

    // The SOCKS 5 login; filled in by start() when a password is required.
    const TestAccount& account() const { return account_; }

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepare() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;
    std::vector<std::filesystem::path> logFiles() const override;

private:
    DanteOptions options_;
    std::filesystem::path configFile_;
    std::filesystem::path logFile_;
    TestAccount account_;
};

}  // namespace test_peers
