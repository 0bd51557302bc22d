#include "platform/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

struct Md5Digest::Context {
    EVP_MD_CTX* context = nullptr;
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
    StartMd5(mContext->context);
    return digest;
}

}  // namespace platform
