#include "system/line_endings.h"

#include "system/fork_io_handles.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

std::string_view LineEndOf(int16_t style)
{
    switch (style) {
    case kLineEndingCR: return "\r";
    case kLineEndingLF: return "\n";
    case kLineEndingCRLF: return "\r\n";
    default: return {};
    }
}

bool PutCarriageReturnInFront(Handle text)
{
    const long size = GetHandleSize(text);
    if (setHandleSizeRelocating(text, size + 1) != 0) return false;
    std::memmove(*text + 1, *text, static_cast<size_t>(size));
    (*text)[0] = '\r';
    return true;
}

}  // namespace

void convertLineEndingsInHandle(Handle text, int16_t style, bool& pending, bool lastChunk)
{
    const std::string_view lineEnd = LineEndOf(style);
    if (text == nullptr || lineEnd.empty()) return;
    if (pending) {
        if (!PutCarriageReturnInFront(text)) return;
        pending = false;
    }

    const size_t size = static_cast<size_t>(GetHandleSize(text));
    const char* bytes = *text;
    // Room for the worst case from the start (every byte a line end of two
    // bytes), so the output never has to grow while it is written.
    std::string output;
    try {
        output.reserve(size * lineEnd.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        const char byte = bytes[i];
        if (byte == '\n') {
            output += lineEnd;
        } else if (byte != '\r') {
            output += byte;
        } else if (i + 1 < size) {
            if (bytes[i + 1] == '\n') ++i;
            output += lineEnd;
        } else if (lastChunk) {
            output += lineEnd;
        } else {
            pending = true;  // the next chunk tells whether an LF follows
        }
    }
    if (PtrToXHand(output.data(), text, static_cast<long>(output.size())) != 0) pending = false;
}
