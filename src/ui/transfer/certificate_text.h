// What a person reads of a server certificate: its subject, issuer, dates
// of validity and SHA-256 fingerprint, from its DER bytes.
#pragma once

#include <string>

struct CertificateText {
    std::string subject;
    std::string issuer;
    std::string notBefore;
    std::string notAfter;
    std::string sha256;  // upper-case hexadecimal byte pairs joined by ':'
};

// False when the bytes are not a certificate.
bool DescribeCertificate(const std::string& der, CertificateText& text);
