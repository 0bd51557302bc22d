// The status that the status-returning local-file and fork functions give
// for an exception they catch: an OSError's code as it stands (an expected
// outcome such as a missing file, not worth a trace report), and for
// anything else the code of OSStatusFromCurrentException, which logs it.
#pragma once

#include <cstdint>

namespace Utilities {

// Only valid inside a catch block. Never throws.
int16_t StatusFromCurrentFileException() noexcept;

// The status for an errno value, narrowed to the 16-bit form.
int16_t StatusFromErrno(int error);

}  // namespace Utilities
