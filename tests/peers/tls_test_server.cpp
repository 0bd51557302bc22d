/*
 * Makes a test certificate through a shell command and runs openssl s_server with it as a
 * PeerServer. The caller makes the certificate first and passes it to the constructor;
 * writeConfig() then stores the port, and arguments() joins the port, the certificate paths and
 * the caller's options into the command line.
 */
#include "peers/tls_test_server.h"

#include "peers/loopback.h"
#include "support/test_home.h"

namespace fs = std::filesystem;

namespace test_peers {

namespace {

constexpr const char* kOpenSSL = "/usr/bin/openssl";

// Quotes text as one shell word. A single quote cannot stand inside single quotes, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

::testing::AssertionResult MakeTestCertificate(const fs::path& folder, const std::string& names, TestCertificate& made)
{
    if (!fs::exists(kOpenSSL)) {
        return ::testing::AssertionFailure() << kOpenSSL << " is missing: run scripts/install-deps (apt-get install openssl)";
    }
    fs::create_directories(folder);
    // The paths are filled in before openssl runs, so after a failure they may name files that do
    // not exist.
    made.certificate = folder / "certificate.pem";
    made.key = folder / "key.pem";
    // The names and paths come from the caller and are quoted for the shell; 2>&1 brings openssl's
    // error text into the output used in the failure message.
    const std::string command = std::string(kOpenSSL) + " req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=ludra-test" +
                                " -addext " + Quoted("subjectAltName=" + names) + " -keyout " +
                                Quoted(made.key.string()) + " -out " + Quoted(made.certificate.string()) + " 2>&1";
    const test_support::CommandResult result = test_support::RunCommand(command);
    if (result.status != 0) return ::testing::AssertionFailure() << "openssl req failed: " << result.output;
    return ::testing::AssertionSuccess();
}

TLSTestServer::TLSTestServer(TestCertificate certificate, std::vector<std::string> options)
    : PeerServer("openssl-s_server"), certificate_(std::move(certificate)), options_(std::move(options))
{
}

fs::path TLSTestServer::program() const { return kOpenSSL; }

std::string TLSTestServer::installHint() const { return "run scripts/install-deps (apt-get install openssl)"; }

::testing::AssertionResult TLSTestServer::prepare() { return ::testing::AssertionSuccess(); }

::testing::AssertionResult TLSTestServer::writeConfig(std::uint16_t port)
{
    // Only remembered here, for the -accept address; until then arguments() would name port 0.
    port_ = port;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> TLSTestServer::arguments() const
{
    std::vector<std::string> arguments = {"s_server",
                                          "-accept",
                                          std::string(kLoopbackHost) + ":" + std::to_string(port_),
                                          "-cert",
                                          certificate_.certificate.string(),
                                          "-key",
                                          certificate_.key.string(),
                                          "-www",
                                          "-quiet"};
    // The caller's options come last, after the fixed ones, in the order given.
    arguments.insert(arguments.end(), options_.begin(), options_.end());
    return arguments;
}

}  // namespace test_peers
