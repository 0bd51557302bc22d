/*
 * Turns a server certificate's DER bytes into display strings with OpenSSL. The bytes are decoded
 * once, the names and dates are each printed into a memory BIO and copied out, and the fingerprint
 * is then hashed from the input bytes themselves.
 */
#include "ui/transfer/certificate_text.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

std::string FromBIO(BIO* bio)
{
    // The BIO lends a pointer into its own buffer, so the text must be copied here, before the
    // caller's unique_ptr frees the BIO.
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, size_t(length)) : std::string();
}

std::string NameText(const X509_NAME* name)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // Clearing ESC_MSB leaves bytes above 127 unescaped, so accented names stay readable as UTF-8.
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    return FromBIO(bio.get());
}

std::string TimeText(const ASN1_TIME* time)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    ASN1_TIME_print(bio.get(), time);
    return FromBIO(bio.get());
}

}  // namespace

bool DescribeCertificate(const std::string& der, CertificateText& text)
{
    // d2i_X509 advances the pointer it is given, hence this separate one.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &bytes, long(der.size())), X509_free);
    if (!certificate) return false;
    text.subject = NameText(X509_get_subject_name(certificate.get()));
    text.issuer = NameText(X509_get_issuer_name(certificate.get()));
    text.notBefore = TimeText(X509_get0_notBefore(certificate.get()));
    text.notAfter = TimeText(X509_get0_notAfter(certificate.get()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The names and dates are already written by now, so text counts as complete only when the
    // result is true.
    if (EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha256(), nullptr) != 1) return false;
    static const char kHex[] = "0123456789ABCDEF";
    text.sha256.clear();
    // A byte of 0x3F gives "3F"; the 32 bytes give 95 characters with their colons.
    for (unsigned int at = 0; at < length; ++at) {
        if (at != 0) text.sha256 += ':';
        text.sha256 += kHex[digest[at] >> 4];
        text.sha256 += kHex[digest[at] & 15];
    }
    return true;
}
