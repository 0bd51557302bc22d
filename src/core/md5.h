// MD5 digests (RFC 1321) in the classic three calls: MD5Init, MD5Update any
// number of times, MD5Final. The one-time-password login folds the digest of
// a seed and a pass phrase; temporary items take their short names from the
// digest of their long names.
//
// The context owns the platform's digest state rather than the RFC's record
// of state words, count and buffer; nothing stores a context, so only its
// behaviour matters. A context is ready for use as soon as it is made.
#pragma once

#include "platform/digest.h"

#include <cstdint>

class MD5Context {
public:
    MD5Context() = default;
    MD5Context(const MD5Context&) = delete;
    MD5Context& operator=(const MD5Context&) = delete;

private:
    friend void MD5Init(MD5Context& context);
    friend void MD5Update(MD5Context& context, const unsigned char* input, uint32_t length);
    friend void MD5Final(unsigned char digest[16], MD5Context& context);
    platform::Md5Digest mDigest;
};

// Starts a new message: nothing added yet.
void MD5Init(MD5Context& context);
// Adds length bytes of the message.
void MD5Update(MD5Context& context, const unsigned char* input, uint32_t length);
// The 16-byte digest of everything added since MD5Init; the context then
// holds nothing of the message and starts afresh.
void MD5Final(unsigned char digest[16], MD5Context& context);
