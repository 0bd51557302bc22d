// Sized-text streams from outside (the ssh prompt helper's messages, dragged
// and pasted records): the reader must never crash, and never allocate more
// than the input holds. The first byte picks what is read.
#include "fuzz/fuzz_support.h"

#include "core/throw_with_backtrace.h"
#include "model/remote_item_info.h"
#include "model/remote_item_spec.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    ScopedExceptionLoggingSuppression quiet;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    SizedTextReader reader(input);
    try {
        switch (data[0] % 4) {
        case 0: {
            const RemoteItemInfo info(reader);
            (void)RemoteItemInfoKindText(info);
            break;
        }
        case 1: {
            const RemoteItemSpec spec(reader);
            std::ostringstream out;
            SizedTextWriter writer(out);
            RemoteItemSpec::Write(writer, spec);
            break;
        }
        case 2: {
            // An ssh prompt message: a number, a text and a type name.
            uint32_t number = 0;
            std::string text;
            std::string type;
            ReadLengthPrefixedUInt32(reader, number).ReadString(text).ReadString(type);
            break;
        }
        default: {
            bool flag = false;
            uint16_t small = 0;
            uint64_t large = 0;
            std::string text;
            for (int i = 0; i < 64 && input; ++i) {
                reader.ReadBool(flag).ReadUInt16(small).ReadUInt64(large).ReadString(text);
            }
        }
        }
    } catch (const std::exception&) {
        // Damaged input is reported by throwing; that is the expected outcome.
    }
    return 0;
}
