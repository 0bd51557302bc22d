// Text forms used by the logging code: lossy UTF-8 decoding for bytes from
// outside (standard error) and the 7-bit form of texts in trace reports.
#pragma once

#include <string>
#include <string_view>

namespace Utilities {

// The bytes as valid UTF-8: each maximal ill-formed sequence becomes U+FFFD,
// everything else is kept.
std::string DecodeUtf8Lossily(std::string_view bytes);

// The text in 7-bit ASCII without loss: a backslash becomes two, and every
// character outside ASCII becomes \uXXXX (UTF-16 units, lowercase hex).
// Bytes that are not UTF-8 count as U+FFFD.
std::string SevenBitForm(std::string_view text);

}  // namespace Utilities
