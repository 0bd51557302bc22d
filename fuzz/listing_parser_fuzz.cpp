// Listing lines come from servers: whatever a line holds, the parser must
// stay inside it and leave a well-formed entry. The first byte picks the
// server type and the second the flags of the call; the rest is the line.
#include "fuzz/fuzz_support.h"

#include "core/throw_with_backtrace.h"
#include "core/transcoding.h"
#include "protocol/ftp/listing_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    ScopedExceptionLoggingSuppression quiet;
    static InternedStringTable names;
    int serverType = data[0] % 21;
    ListingParser parser(names, [&] { return serverType; }, [&](int type) { serverType = type; },
                         [&] { return serverType != 0; }, [](bool) {});
    const uint8_t flags = data[1];
    CodedFFname entry;
    std::memcpy(entry.name, data + 2, std::min(size - 2, sizeof entry.name - 1));
    // UTF-8 and Mac Roman: the encodings that every conversion path meets.
    const uint32_t encoding = (flags & 0x40) ? 0 : 0x08000100;
    try {
        parser.ParseLine(entry, flags & 1, flags & 2, encoding, flags & 4, flags & 8, flags & 16, flags & 32);
    } catch (const Utilities::TextEncodingError&) {
        return 0;
    }
    if (strnlen(entry.name, sizeof entry.name) == sizeof entry.name) {
        fuzz_support::Fail("the name is not terminated", "");
    }
    if (entry.name[0] != '\0' && entry.code != kCodedKindFile && entry.size != -1) {
        fuzz_support::Fail("an entry that is not a file has a size", entry.name);
    }
    return 0;
}
