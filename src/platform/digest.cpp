/*
 * Computes MD5 and MD4 digests through OpenSSL and turns each failure it reports into an
 * exception. Md5Digest keeps one context that is started on construction and again after each
 * finish, so update can be called at any time; the one-call functions share DigestOf and keep no
 * message state.
 */
#include "platform/digest.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <stdexcept>
#include <string>

namespace platform {

struct Md5Digest::Context {
    EVP_MD_CTX* context = nullptr;
    // Freeing null is allowed, so this also serves when the allocation failed. As a finished
    // member, the Context is destroyed even when the Md5Digest constructor throws.
    ~Context() { EVP_MD_CTX_free(context); }
};

namespace {

void StartMd5(EVP_MD_CTX* context)
{
    if (EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 digest not available");
}

}  // namespace

Md5Digest::Md5Digest() : mContext(std::make_unique<Context>())
{
    mContext->context = EVP_MD_CTX_new();
    if (mContext->context == nullptr) throw std::runtime_error("MD5 digest context not allocated");
    StartMd5(mContext->context);
}

// Defined here because unique_ptr needs the complete Context to delete it.
Md5Digest::~Md5Digest() = default;

void Md5Digest::reset()
{
    StartMd5(mContext->context);
}

void Md5Digest::update(const void* bytes, size_t count)
{
    if (count == 0) return;
    if (EVP_DigestUpdate(mContext->context, bytes, count) != 1) throw std::runtime_error("MD5 digest update failed");
}

Md5Bytes Md5Digest::finish()
{
    Md5Bytes digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(mContext->context, digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("MD5 digest final step failed");
    }
    // A finalised context takes no more bytes until it is started again.
    StartMd5(mContext->context);
    return digest;
}

namespace {

// Digests one run of bytes with the digest's context, throwing on failure.
template <typename Bytes>
Bytes DigestOf(const EVP_MD* md, const void* bytes, size_t count, const char* name)
{
    Bytes digest{};
    unsigned int length = 0;
    // The null test must come first: LegacyMd4 gives null when the provider or the algorithm
    // cannot be had.
    if (md == nullptr || EVP_Digest(bytes, count, digest.data(), &length, md, nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error(std::string(name) + " digest not available");
    }
    return digest;
}

// The library context with the legacy provider, made once and kept for the
// life of the process.
const EVP_MD* LegacyMd4()
{
    // Initialised once, even with several threads calling. A failure is kept as well: after a null
    // result every later Md4Of throws without trying again.
    static const EVP_MD* md4 = [] {
        OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
        if (context == nullptr) return static_cast<EVP_MD*>(nullptr);
        if (OSSL_PROVIDER_load(context, "legacy") == nullptr) return static_cast<EVP_MD*>(nullptr);
        return EVP_MD_fetch(context, "MD4", nullptr);
    }();
    return md4;
}

}  // namespace

Md4Bytes Md4Of(const void* bytes, size_t count)
{
    return DigestOf<Md4Bytes>(LegacyMd4(), bytes, count, "MD4");
}

Md5Bytes Md5Of(const void* bytes, size_t count)
{
    return DigestOf<Md5Bytes>(EVP_md5(), bytes, count, "MD5");
}

}  // namespace platform
