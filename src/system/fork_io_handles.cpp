#include "system/fork_io_handles.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr OSErr kMemFullErr = -108;
constexpr OSErr kNilHandleErr = -109;
constexpr OSErr kParamErr = -50;

}  // namespace

OSErr newTempHandle(Handle& out, long size)
{
    out = NewHandle(size);
    if (out != nullptr) return 0;
    const OSErr status = MemError();
    return status != 0 ? status : kMemFullErr;
}

OSErr newTempHandleWithData(const void* bytes, Handle& out, long size)
{
    if (OSErr status = newTempHandle(out, size); status != 0) return status;
    if (size > 0) std::memcpy(*out, bytes, static_cast<size_t>(size));
    return 0;
}

OSErr copyToTempHandle(Handle& handle)
{
    const Handle original = handle;
    const long size = original != nullptr ? GetHandleSize(original) : 0;
    Handle copy = nullptr;
    const OSErr status = newTempHandle(copy, size);
    if (status == 0 && size > 0) std::memcpy(*copy, *original, static_cast<size_t>(size));
    handle = copy;
    return status;
}

OSErr setHandleSizeRelocating(Handle handle, long newSize)
{
    if (handle == nullptr) return kNilHandleErr;
    if (newSize < 0) return kParamErr;
    const long oldSize = GetHandleSize(handle);
    if (newSize == oldSize) return 0;
    // The new contents are assembled aside and then put in the handle in one
    // step, which leaves the handle as it was when it cannot be done.
    std::vector<char> contents;
    try {
        contents.resize(static_cast<size_t>(newSize));
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
    const long kept = std::min(oldSize, newSize);
    if (kept > 0) std::memcpy(contents.data(), *handle, static_cast<size_t>(kept));
    return PtrToXHand(contents.data(), handle, newSize) == 0 ? 0 : kMemFullErr;
}
