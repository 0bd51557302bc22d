// Answers to one-time-password challenges that an FTP server puts in its
// reply to "USER": the "otp-md4" and "otp-md5" forms and the older S/Key
// form. Both compute the one-time password from the user's secret pass phrase
// and give it as 16 upper-case hexadecimal digits, so that the pass phrase
// itself never crosses the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// challenge begins at "otp-". Empty unless it names md4 or md5 and a count
// the login can compute.
std::string ComputeOTPResponse(std::string_view challenge, std::string_view passPhrase);
// An S/Key challenge ("s/key 99 seed", possibly with brackets), hashed with
// MD5 when useMD5 is set, else MD4.
std::string ComputeOneTimePasswordResponse(std::string_view challenge, std::string_view passPhrase, bool useMD5);

// Hash the first length bytes of the buffer and write the 64-bit fold of the
// digest into the buffer's first 8 bytes (the buffer holds at least 8).
void MD4Fold(uint8_t* buffer, size_t length);
void MD5Fold(uint8_t* buffer, size_t length);
