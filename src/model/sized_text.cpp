#include "model/sized_text.h"

#include "core/throw_with_backtrace.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <charconv>
#include <typeinfo>
#include <stdexcept>

namespace {

constexpr size_t kLengthBytes = 8;
// Text is taken in pieces of at most this size, so that memory grows with
// the bytes that really arrive, never with a length that only claims them.
constexpr size_t kReadPiece = 64 * 1024;

[[noreturn]] void ThrowTruncated(const char* where)
{
    ThrowWithBacktrace(std::runtime_error(std::string("The sized text ends inside a value's ") + where));
}

// The whole text as a decimal number no larger than the type holds, as the
// writer writes them; anything else throws boost::bad_lexical_cast. Done here
// rather than with boost::lexical_cast, whose 16-bit conversion overflows a
// signed int on long digit strings.
template <class Number>
Number ReadDecimal(const std::string& text)
{
    Number value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc() || stop != end) {
        ThrowWithBacktrace(boost::bad_lexical_cast(typeid(std::string), typeid(Number)));
    }
    return value;
}

}  // namespace

void SizedTextWriter::WriteValue(const std::string& text)
{
    char length[kLengthBytes];
    uint64_t size = text.size();
    for (size_t i = kLengthBytes; i-- > 0;) {
        length[i] = char(size & 0xff);
        size >>= 8;
    }
    mOutput.write(length, kLengthBytes);
    mOutput.write(text.data(), std::streamsize(text.size()));
}

SizedTextWriter& SizedTextWriter::WriteBool(bool value)
{
    WriteValue(boost::lexical_cast<std::string>(value));
    return *this;
}

SizedTextWriter& SizedTextWriter::WriteUInt16(uint16_t value)
{
    WriteValue(boost::lexical_cast<std::string>(value));
    return *this;
}

SizedTextWriter& SizedTextWriter::WriteUInt64(uint64_t value)
{
    WriteValue(boost::lexical_cast<std::string>(value));
    return *this;
}

SizedTextWriter& SizedTextWriter::WriteString(const std::string& value)
{
    WriteValue(value);
    return *this;
}

std::string SizedTextReader::ReadValue()
{
    unsigned char length[kLengthBytes];
    mInput.read(reinterpret_cast<char*>(length), kLengthBytes);
    if (size_t(mInput.gcount()) != kLengthBytes) {
        ThrowTruncated("length");
    }
    uint64_t size = 0;
    for (unsigned char byte : length) {
        size = (size << 8) | byte;
    }

    std::string text;
    while (text.size() < size) {
        const size_t have = text.size();
        const size_t piece = size_t(std::min<uint64_t>(size - have, kReadPiece));
        text.resize(have + piece);
        mInput.read(text.data() + have, std::streamsize(piece));
        if (size_t(mInput.gcount()) != piece) {
            ThrowTruncated("text");
        }
    }
    return text;
}

SizedTextReader& SizedTextReader::ReadBool(bool& value)
{
    const std::string text = ReadValue();
    if (text != "0" && text != "1") {
        ThrowWithBacktrace(boost::bad_lexical_cast(typeid(std::string), typeid(bool)));
    }
    value = text == "1";
    return *this;
}

SizedTextReader& SizedTextReader::ReadUInt16(uint16_t& value)
{
    value = ReadDecimal<uint16_t>(ReadValue());
    return *this;
}

SizedTextReader& SizedTextReader::ReadUInt64(uint64_t& value)
{
    value = std::stoull(ReadValue(), nullptr, 10);
    return *this;
}

SizedTextReader& SizedTextReader::ReadString(std::string& value)
{
    value = ReadValue();
    return *this;
}

SizedTextWriter& WriteLengthPrefixedUInt32(SizedTextWriter& writer, uint32_t value)
{
    return writer.WriteString(boost::lexical_cast<std::string>(value));
}

SizedTextReader& ReadLengthPrefixedUInt32(SizedTextReader& reader, uint32_t& value)
{
    std::string text;
    reader.ReadString(text);
    value = ReadDecimal<uint32_t>(text);
    return reader;
}
