/*
 * Converts bytes to Base64 text and back with one alphabet string and a 256-entry reverse table
 * derived from it at compile time. Decoding checks length, padding, characters and room before it
 * stores the first byte, so refused input leaves the output buffer untouched.
 */
#include "core/base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<uint8_t, 256> MakeDecodingTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& value : table) value = kNotInAlphabet;
    // 'A' maps to 0 and '/' to 63; the other entries keep the marker, which no 6-bit value can
    // equal.
    for (uint8_t value = 0; value < 64; ++value) table[static_cast<unsigned char>(kAlphabet[value])] = value;
    return table;
}

constexpr std::array<uint8_t, 256> kDecodingTable = MakeDecodingTable();

uint8_t ValueOf(char character)
{
    // Where char is signed, a byte above 0x7F would be a negative index without the cast.
    return kDecodingTable[static_cast<unsigned char>(character)];
}

// How many '=' end the input (0, 1 or 2), or -1 when the input is not
// well-formed. The input's length is a multiple of four and not 0.
int CountPadding(const char* input, size_t length)
{
    int padding = 0;
    // Only the last two places may be padding; an earlier '=' fails the alphabet check below.
    // "====" counts 2 as padding and is refused at its first character.
    if (input[length - 1] == '=') {
        padding = input[length - 2] == '=' ? 2 : 1;
    }
    const size_t dataCharacters = length - static_cast<size_t>(padding);
    for (size_t i = 0; i < dataCharacters; ++i) {
        if (ValueOf(input[i]) == kNotInAlphabet) return -1;
    }
    return padding;
}

}  // namespace

int32_t Base64Encode(const void* input, size_t length, size_t capacity, char* output, size_t* outputLength)
{
    // Dividing first avoids overflow and counts only whole groups: for 4 bytes, capacity 7 gives 3
    // and is refused, 8 gives 6 and passes.
    if (capacity / 4 * 3 < length) return kBase64BufferTooSmall;
    const auto* bytes = static_cast<const uint8_t*>(input);
    size_t written = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // "Man" forms 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        output[written++] = kAlphabet[group >> 18 & 0x3F];
        output[written++] = kAlphabet[group >> 12 & 0x3F];
        output[written++] = kAlphabet[group >> 6 & 0x3F];
        output[written++] = kAlphabet[group & 0x3F];
    }
    const size_t remaining = length - i;
    if (remaining > 0) {
        // A lone "M" forms 0x4D0000 and gives "TQ==".
        const uint32_t group = uint32_t(bytes[i]) << 16 | (remaining == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        output[written++] = kAlphabet[group >> 18 & 0x3F];
        output[written++] = kAlphabet[group >> 12 & 0x3F];
        output[written++] = remaining == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
        output[written++] = '=';
    }
    *outputLength = written;
    return 0;
}

int32_t Base64Decode(const char* input, size_t length, void* output, size_t capacity, size_t* outputLength)
{
    *outputLength = 0;
    if (length == 0) return 0;
    if (length % 4 != 0) return kBase64MalformedInput;
    const int padding = CountPadding(input, length);
    if (padding < 0) return kBase64MalformedInput;
    const size_t decodedLength = length / 4 * 3 - static_cast<size_t>(padding);
    if (decodedLength > capacity) return kBase64BufferTooSmall;

    auto* bytes = static_cast<uint8_t*>(output);
    size_t written = 0;
    for (size_t i = 0; i < length; i += 4) {
        // Pad characters count as zero bits; only the bytes they leave whole are kept.
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char character = input[i + k];
            group = group << 6 | (character == '=' ? 0 : ValueOf(character));
        }
        const uint8_t decoded[3] = {uint8_t(group >> 16), uint8_t(group >> 8), uint8_t(group)};
        for (uint8_t byte : decoded) {
            // "TQ==" yields three bytes but a decodedLength of 1, so the two filler bytes are
            // dropped.
            if (written == decodedLength) break;
            bytes[written++] = byte;
        }
    }
    *outputLength = written;
    return 0;
}
