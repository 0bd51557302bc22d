// Where a text may be cut to a byte limit without splitting a UTF-8
// character, and the bounded copy built on it: the transcript's longest
// text, and the error and date texts written into callers' buffers.
#pragma once

#include <cstddef>
#include <string_view>

namespace Utilities {

// The length of the longest prefix of text within limit bytes that does not
// end inside a UTF-8 character. A text that is not valid UTF-8 as a whole is
// in some other encoding and is cut at the byte.
size_t UTF8SafeCutLength(std::string_view text, size_t limit);

// Copies at most size - 1 bytes of text into buffer, cut as above, and
// terminates it; nothing when size is 0. Returns the number of bytes copied.
size_t CopyUTF8Bounded(char* buffer, size_t size, std::string_view text);

}  // namespace Utilities
