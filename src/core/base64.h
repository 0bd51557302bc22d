// Base64 (RFC 4648, standard alphabet, '=' padding, no line breaks, no NUL)
// for the security-exchange tokens of FTP ("ADAT" commands and "ADAT="
// replies) and the short names of temporary items.
//
// Both directions take the room of the output buffer and never write past
// it; decoding refuses input that is not well-formed Base64 rather than
// guessing at what a server meant.
#pragma once

#include <cstddef>
#include <cstdint>

// The output buffer has too little room.
inline constexpr int32_t kBase64BufferTooSmall = -30200;
// The input is not Base64: a character outside the alphabet (white space
// included), a length that is not a multiple of four, or '=' anywhere but
// in the last one or two places.
inline constexpr int32_t kBase64MalformedInput = -50;

// The characters for length bytes take 4 * ceil(length / 3) places.
constexpr size_t Base64EncodedLength(size_t length)
{
    return (length + 2) / 3 * 4;
}

// 0 and the number of characters written, or kBase64BufferTooSmall (with
// nothing written) when capacity is below Base64EncodedLength(length).
int32_t Base64Encode(const void* input, size_t length, size_t capacity, char* output, size_t* outputLength);

// 0 and the number of bytes written, or an error with nothing written and
// the out length 0: kBase64MalformedInput, or kBase64BufferTooSmall when the
// decoded bytes would not fit capacity.
int32_t Base64Decode(const char* input, size_t length, void* output, size_t capacity, size_t* outputLength);
