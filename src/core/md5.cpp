/*
 * Forwards the three classic calls to the platform digest inside the context, which carries the
 * running state from one to the next.
 */
#include "core/md5.h"

#include <algorithm>

void MD5Init(MD5Context& context)
{
    context.mDigest.reset();
}

void MD5Update(MD5Context& context, const unsigned char* input, uint32_t length)
{
    context.mDigest.update(input, length);
}

void MD5Final(unsigned char digest[16], MD5Context& context)
{
    const platform::Md5Bytes bytes = context.mDigest.finish();
    std::copy(bytes.begin(), bytes.end(), digest);
}
