// Numbers as the user and the servers see them: byte counts in the long and
// short forms of the Get Info window and the file lists, numbers grouped for
// the user's locale, the argument of "PORT", dotted IPv4 addresses, decimal
// numbers read out of server replies, the CRC-16 of the BinHex and MacBinary
// formats, and the number punctuation of the program-wide stream locale.
// Locale-dependent texts follow the C library's choice of locale
// (system/number_text_locale.h).
#pragma once

#include "core/transcoding.h"

#include <cstddef>
#include <cstdint>
#include <locale>
#include <optional>
#include <string>

// ---- Byte counts (the unit is 1000 or 1024 bytes, "KilobyteIs1024Bytes") ----

// "1.5 MB (1,500,000 bytes)", "999 bytes".
std::string friendlyByteCount(uint64_t count);
// "1.5 MB", "999 bytes".
std::string shortFriendlyByteCount(uint64_t count);

// ---- Numbers ----

// Grouped as the user's locale groups: "1,234,567" in English.
std::string formatNumberWithLocale(uint64_t number);
// The same as a counted string in a 256-byte buffer.
void formatNumberWithLocalePascal(uint64_t number, StringPtr text);
// Decimal digits, no grouping; 0 gives "0".
void numberToPascalString(uint64_t number, StringPtr text);
// At most the given number of fraction digits, no grouping, the user's
// decimal separator: 1.25 with 1 digit gives "1.2" (halves round to even).
std::string formatDecimal(double number, int maximumFractionDigits);

// The number punctuation installed in the program-wide stream locale at
// start-up: '.' and ',' whatever the environment says, with no grouping.
class numpunct_macos : public std::numpunct<char> {
public:
    explicit numpunct_macos(size_t references = 0) : std::numpunct<char>(references) {}

protected:
    char do_decimal_point() const override;
    char do_thousands_sep() const override;
};

// The program-wide locale of the first call with numpunct_macos in place of
// its number punctuation; each call returns a copy of that one locale.
std::locale macOSNumpunctLocale();

// ---- Protocol arguments ----

// "192,168,1,2,4,1" for 192.168.1.2 (first octet in the high byte) and port
// 1025; the number of characters written (as snprintf into size bytes).
int formatPortArgument(char* text, size_t size, uint32_t address, uint16_t port);
// "192.168.1.2"; the number of characters written (as snprintf).
int formatIPv4Address(uint32_t address, char* text, size_t size);

// The first run of ASCII digits at or after *index (0 without an index) as a
// number; the index is moved to the byte after the run. 0 when the text has
// no digit (the index then at its NUL); nothing when the number does not fit
// 64 bits.
std::optional<uint64_t> parseDecimalAt(const char* text, size_t* index);
// The same, where the number is a 64-bit size.
std::optional<uint64_t> parseDecimal64At(const char* text, size_t* index);

// ---- Checksums and time ----

// CRC-16/XMODEM (polynomial 0x1021, most significant bit first, no final
// XOR) continued from crc over count bytes; a count of 0 or less returns crc.
uint16_t updateCRC16(const void* bytes, long count, uint16_t crc);

// Seconds from a reading of the monotonic clock (std::chrono::steady_clock,
// in nanoseconds since its epoch) until now.
double secondsSinceMachTime(uint64_t monotonicNanoseconds);
