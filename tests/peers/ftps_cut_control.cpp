/*
 * Runs ftps_cut_control.py as a PeerServer: start() hands over a free port through writeConfig(),
 * then arguments() turns it and the constructor's values into the script's command line.
 */
#include "peers/ftps_cut_control.h"

namespace test_peers {

FtpsCutControl::FtpsCutControl(TestCertificate certificate, std::uint16_t dataPort, std::string sizeReply)
    : PeerServer("ftps-cut-control"), certificate_(std::move(certificate)), dataPort_(dataPort),
      sizeReply_(std::move(sizeReply))
{
}

std::filesystem::path FtpsCutControl::program() const { return "/usr/bin/python3"; }

std::string FtpsCutControl::installHint() const { return "run scripts/install-deps (apt-get install python3)"; }

::testing::AssertionResult FtpsCutControl::prepare() { return ::testing::AssertionSuccess(); }

::testing::AssertionResult FtpsCutControl::writeConfig(std::uint16_t port)
{
    port_ = port;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> FtpsCutControl::arguments() const
{
    // The script gets these by position, so their order must match the order it reads them in; -u
    // turns off Python's output buffering.
    return {"-u",
            std::string(LUDRA_PEERS_SOURCE_DIR) + "/ftps_cut_control.py",
            std::to_string(port_),
            certificate_.certificate.string(),
            certificate_.key.string(),
            std::to_string(dataPort_),
            sizeReply_};
}

}  // namespace test_peers
