// The sized-text stream: the program's own flat byte format for model
// objects (item facts, addresses, access descriptions, shortcuts) and the
// framing of the ssh prompt messages. A stream is values one after another,
// each an eight-byte big-endian length followed by that many bytes of text:
// "1"/"0" for bools, decimal digits for numbers, the bytes themselves for text.
//
// Use: SizedTextWriter(out).WriteBool(...).WriteString(...); read back in the
// same order with SizedTextReader(in). Input that ends inside a value throws
// std::runtime_error; no length is trusted for an allocation before its bytes
// have arrived.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

class SizedTextWriter {
public:
    // The writer neither owns nor buffers the stream; the caller checks it.
    explicit SizedTextWriter(std::ostream& output) : mOutput(output) {}

    SizedTextWriter& WriteBool(bool value);
    SizedTextWriter& WriteUInt16(uint16_t value);
    SizedTextWriter& WriteUInt64(uint64_t value);
    SizedTextWriter& WriteString(const std::string& value);

private:
    void WriteValue(const std::string& text);

    std::ostream& mOutput;
};

class SizedTextReader {
public:
    explicit SizedTextReader(std::istream& input) : mInput(input) {}

    // A bool must be "0" or "1", a 16- or 32-bit number all decimal digits
    // within its range (boost::bad_lexical_cast otherwise); 64-bit numbers are
    // read as std::stoull reads them.
    SizedTextReader& ReadBool(bool& value);
    SizedTextReader& ReadUInt16(uint16_t& value);
    SizedTextReader& ReadUInt64(uint64_t& value);
    SizedTextReader& ReadString(std::string& value);

private:
    std::string ReadValue();

    std::istream& mInput;
};

// A 32-bit number in the same format.
SizedTextWriter& WriteLengthPrefixedUInt32(SizedTextWriter& writer, uint32_t value);
SizedTextReader& ReadLengthPrefixedUInt32(SizedTextReader& reader, uint32_t& value);
