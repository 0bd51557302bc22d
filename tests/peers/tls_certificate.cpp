/*
 * Makes a short-lived self-signed certificate by running openssl twice, first for the key and the
 * PEM certificate, then to convert the certificate to DER, and joins key and certificate into one
 * more file. The results gather in a local object that replaces the caller's only after the last
 * step, so a failure leaves the caller's certificate as it was.
 */
#include "peers/tls_certificate.h"

#include "peers/run_tool.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

constexpr const char* kOpenssl = "/usr/bin/openssl";

// A file that cannot be opened gives false and empty bytes. An empty file still gives true,
// because inserting nothing marks text as failed and not in.
bool ReadWhole(const fs::path& file, std::string& bytes)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return static_cast<bool>(in);
}

}  // namespace

::testing::AssertionResult MakeTlsCertificate(const fs::path& folder, TlsCertificate& certificate)
{
    if (::access(kOpenssl, X_OK) != 0) {
        return ::testing::AssertionFailure()
               << "openssl is not installed: run scripts/install-deps (apt-get install openssl)";
    }
    std::error_code error;
    fs::create_directories(folder, error);
    TlsCertificate made;
    made.certificateFile_ = folder / "certificate.pem";
    made.keyFile_ = folder / "key.pem";
    made.combinedFile_ = folder / "combined.pem";
    const fs::path derFile = folder / "certificate.der";

    // RSA, because every server here takes an RSA key under its plain
    // certificate settings; a day is longer than any test run.
    auto result = RunTool({kOpenssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                           made.keyFile_.string(), "-out", made.certificateFile_.string()});
    if (result.status != 0) {
        return ::testing::AssertionFailure() << "openssl could not make a certificate: " << Describe(result);
    }
    result = RunTool({kOpenssl, "x509", "-in", made.certificateFile_.string(), "-outform", "DER", "-out",
                      derFile.string()});
    if (result.status != 0) {
        return ::testing::AssertionFailure() << "openssl could not convert the certificate: " << Describe(result);
    }
    std::string key, pem;
    // The DER bytes are checked for emptiness as well, since empty() judges the whole certificate
    // by them.
    if (!ReadWhole(made.keyFile_, key) || !ReadWhole(made.certificateFile_, pem) || !ReadWhole(derFile, made.der_) ||
        made.der_.empty()) {
        return ::testing::AssertionFailure() << "cannot read the certificate files in " << folder;
    }
    {
        std::ofstream out(made.combinedFile_, std::ios::binary | std::ios::trunc);
        out << key << pem;
        // Flushing first brings out a write error, such as a full disk, while it can still be
        // reported.
        if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << made.combinedFile_;
    }
    // Both files hold the unencrypted private key; replace sets exactly this mode, whatever the
    // umask gave.
    for (const auto& secret : {made.keyFile_, made.combinedFile_}) {
        fs::permissions(secret, fs::perms(0600), fs::perm_options::replace, error);
        if (error) return ::testing::AssertionFailure() << "cannot protect " << secret << ": " << error.message();
    }
    certificate = std::move(made);
    return ::testing::AssertionSuccess();
}

}  // namespace test_peers
