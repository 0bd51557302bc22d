#include "system/alias_stream.h"

#include "system/file_status.h"

#include "core/throw_with_backtrace.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <string>
#include <typeinfo>

namespace Utilities {

namespace {

// The longest decimal text of a 32-bit number: "4294967295".
constexpr uint64_t kLongestNumberText = 10;
// Record bytes are read in pieces of this size, so memory grows only with
// what the stream really holds.
constexpr size_t kReadPiece = 64 * 1024;

void ReadExactly(std::istream& stream, char* destination, size_t count)
{
    stream.read(destination, static_cast<std::streamsize>(count));
    if (static_cast<size_t>(stream.gcount()) != count) {
        stream.setstate(std::ios::failbit);
        ThrowFileStatus(kEndOfFileStatus);
    }
}

}  // namespace

std::ostream& WriteLengthPrefixedUInt32(std::ostream& stream, uint32_t value)
{
    const std::string text = boost::lexical_cast<std::string>(value);
    char length[8];
    for (size_t i = 0; i < 8; ++i) length[i] = static_cast<char>((uint64_t{text.size()} >> (56 - 8 * i)) & 0xFF);
    stream.write(length, sizeof length);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    return stream;
}

std::istream& ReadLengthPrefixedUInt32(std::istream& stream, uint32_t& value)
{
    char lengthBytes[8];
    ReadExactly(stream, lengthBytes, sizeof lengthBytes);
    uint64_t length = 0;
    for (char byte : lengthBytes) length = length << 8 | static_cast<unsigned char>(byte);
    if (length > kLongestNumberText) {
        ThrowWithBacktrace(boost::bad_lexical_cast(typeid(std::string), typeid(unsigned int)));
    }
    std::string text(static_cast<size_t>(length), '\0');
    ReadExactly(stream, text.data(), text.size());
    try {
        value = boost::lexical_cast<unsigned int>(text);
    } catch (const boost::bad_lexical_cast& error) {
        ThrowWithBacktrace(error);
    }
    return stream;
}

std::vector<uint8_t> ReadAliasRecord(std::istream& stream)
{
    uint32_t length = 0;
    ReadLengthPrefixedUInt32(stream, length);
    std::vector<uint8_t> record;
    size_t remaining = length;
    while (remaining > 0) {
        const size_t piece = std::min(remaining, kReadPiece);
        const size_t start = record.size();
        record.resize(start + piece);
        ReadExactly(stream, reinterpret_cast<char*>(record.data() + start), piece);
        remaining -= piece;
    }
    return record;
}

std::ostream& WriteAlias(std::ostream& stream, const Alias& alias)
{
    const std::vector<uint8_t>& record = alias.GetRecord();
    WriteLengthPrefixedUInt32(stream, static_cast<uint32_t>(record.size()));
    stream.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    return stream;
}

}  // namespace Utilities
