// A SOCKS 4 and 4A gateway for tests, on 127.0.0.1 (CONNECT only; dante does
// not speak 4A): it looks up the host a 4A request names itself and records
// every destination asked for. It is socks4a_gateway.py.
//
// Use: construct, ASSERT_TRUE(start()), point the SOCKS settings at
// host():port() with SocksVersion 4A, then requests() for what was asked.
#pragma once

#include "peers/peer_server.h"

#include <string>
#include <vector>

namespace test_peers {

class Socks4AGateway : public PeerServer {
public:
    Socks4AGateway();

    // "host port" for every request received, in order.
    std::vector<std::string> requests() const;

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepare() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;

private:
    std::filesystem::path log_;
    std::uint16_t port_ = 0;
};

}  // namespace test_peers
