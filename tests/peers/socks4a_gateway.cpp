/*
 * Runs a Python SOCKS gateway that is set up by its command line alone. writeConfig() writes no
 * file but keeps the port, and prepare() chooses the log path, so both must have run before
 * arguments() is called.
 */
#include "peers/socks4a_gateway.h"

#include <fstream>

namespace test_peers {

Socks4AGateway::Socks4AGateway() : PeerServer("socks4a-gateway") {}

std::vector<std::string> Socks4AGateway::requests() const
{
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::filesystem::path Socks4AGateway::program() const { return "/usr/bin/python3"; }

std::string Socks4AGateway::installHint() const { return "run scripts/install-deps (apt-get install python3)"; }

::testing::AssertionResult Socks4AGateway::prepare()
{
    log_ = folder() / "requests.log";
    // Creates the log or empties an old one, so requests() does not return lines from an earlier
    // start.
    std::ofstream(log_).close();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Socks4AGateway::writeConfig(std::uint16_t port)
{
    port_ = port;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> Socks4AGateway::arguments() const
{
    return {"-u", std::string(LUDRA_PEERS_SOURCE_DIR) + "/socks4a_gateway.py", std::to_string(port_), log_.string()};
}

}  // namespace test_peers
