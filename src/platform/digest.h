// MD5 digests through OpenSSL's digest interface. An Md5Digest takes bytes
// in any number of pieces and gives the 16-byte digest of all of them; after
// finish it is ready for a new message.
//
// MD4 and MD5 serve only non-secret purposes here (one-time-password logins that
// the server defines, unique names for temporary items).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

using Md5Bytes = std::array<uint8_t, 16>;

class Md5Digest {
public:
    // Throws std::runtime_error when the digest is not available (a library
    // configured without MD5) or cannot be allocated.
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    // Starts a new message, forgetting what was added so far.
    void reset();
    void update(const void* bytes, size_t count);
    // The digest of everything added since the last reset; then resets.
    Md5Bytes finish();

private:
    struct Context;
    std::unique_ptr<Context> mContext;
};

using Md4Bytes = std::array<uint8_t, 16>;

// The MD4 digest of the bytes. OpenSSL keeps MD4 in its legacy provider,
// which is loaded into a library context of this function's own, so the
// rest of the program never sees legacy algorithms. Throws
// std::runtime_error when the provider is missing.
Md4Bytes Md4Of(const void* bytes, size_t count);
// The MD5 digest of the bytes, in one call.
Md5Bytes Md5Of(const void* bytes, size_t count);

}  // namespace platform
