// A self-signed TLS certificate for a server that a test starts: a fresh key
// and certificate for 127.0.0.1 and localhost, made with the openssl tool in
// the server's folder. Tests that pin a certificate compare it with der().
//
// Use: MakeTlsCertificate(folder, certificate), then give the server
// certificateFile() and keyFile() (or combinedFile(): key and certificate in
// one PEM file, as some servers want).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_peers {

class TlsCertificate {
public:
    const std::filesystem::path& certificateFile() const { return certificateFile_; }
    const std::filesystem::path& keyFile() const { return keyFile_; }
    const std::filesystem::path& combinedFile() const { return combinedFile_; }
    // The certificate in DER, as a TLS peer sends it.
    const std::string& der() const { return der_; }
    bool empty() const { return der_.empty(); }

private:
    friend ::testing::AssertionResult MakeTlsCertificate(const std::filesystem::path&, TlsCertificate&);
    std::filesystem::path certificateFile_;
    std::filesystem::path keyFile_;
    std::filesystem::path combinedFile_;
    std::string der_;
};

// Makes certificate.pem, key.pem (mode 0600), combined.pem and
// certificate.der in folder. Fails with openssl's own words.
::testing::AssertionResult MakeTlsCertificate(const std::filesystem::path& folder, TlsCertificate& certificate);

}  // namespace test_peers
