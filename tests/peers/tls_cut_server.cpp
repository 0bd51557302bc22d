/*
 * Runs a Python script as a PeerServer: the constructor keeps what the script needs to know, and
 * arguments() turns it into the command line.
 */
#include "peers/tls_cut_server.h"

namespace test_peers {

TLSCutServer::TLSCutServer(TestCertificate certificate, const char* version, std::int64_t bytes, TLSEnding ending)
    : PeerServer("tls-cut-server"), certificate_(std::move(certificate)), version_(version), bytes_(bytes),
      ending_(ending)
{
}

std::filesystem::path TLSCutServer::program() const { return "/usr/bin/python3"; }

std::string TLSCutServer::installHint() const { return "run scripts/install-deps (apt-get install python3)"; }

::testing::AssertionResult TLSCutServer::prepare() { return ::testing::AssertionSuccess(); }

::testing::AssertionResult TLSCutServer::writeConfig(std::uint16_t port)
{
    // No file is written. The port travels on the command line, so arguments() gives 0 until this
    // has run.
    port_ = port;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> TLSCutServer::arguments() const
{
    // The script's values are positional, so their order matters; -u keeps Python from buffering
    // its output.
    return {"-u",
            std::string(LUDRA_PEERS_SOURCE_DIR) + "/tls_cut_server.py",
            std::to_string(port_),
            certificate_.certificate.string(),
            certificate_.key.string(),
            version_,
            std::to_string(bytes_),
            ending_ == TLSEnding::closeNotify ? "close_notify" : "cut"};
}

}  // namespace test_peers
