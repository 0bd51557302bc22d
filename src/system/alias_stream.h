// The stream form of an alias in stored settings, and the length-prefixed
// decimal number it is built on (other stored forms use the number too):
//
//   number: 8 bytes, big-endian, the length L of the text; then L bytes, the
//           number in decimal digits as stream output writes an unsigned int
//   alias:  the number N, the length of the alias record; then the N record
//           bytes (none when N is 0: the empty alias)
//
// Stored lengths are not trusted: a number text longer than 10 digits is
// refused before anything is read into memory, and record bytes are taken
// only as far as the stream really holds them.
#pragma once

#include "system/alias.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace Utilities {

std::ostream& WriteLengthPrefixedUInt32(std::ostream& stream, uint32_t value);

// Raises boost's bad_lexical_cast for a text that is not an unsigned
// 32-bit number (or longer than 10 characters), and OSError -39 when the
// stream ends early (its failbit is then set). The stream is left after
// the bytes that were read.
std::istream& ReadLengthPrefixedUInt32(std::istream& stream, uint32_t& value);

// The record bytes of the stream form; raises as ReadLengthPrefixedUInt32,
// and OSError -39 when fewer record bytes follow than the length says.
std::vector<uint8_t> ReadAliasRecord(std::istream& stream);

// Writes the stream form of the alias.
std::ostream& WriteAlias(std::ostream& stream, const Alias& alias);

}  // namespace Utilities
