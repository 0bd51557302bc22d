/*
 * Ties a memory block to an owning object and turns the memory manager's result codes into
 * OSError. Constructors make a block through NewBlock or adopt one, and the destructor disposes of
 * it unless Release gave it away.
 */
#include "core/memory_handle.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"

#include <boost/assert.hpp>

#include <algorithm>
#include <limits>

namespace Utilities {

namespace {

constexpr int32_t kMemFullErr = -108;

// The memory manager's reason, or out of memory when it gives none.
[[noreturn]] void ThrowMemoryError()
{
    const int32_t result = MemError();
    ThrowWithBacktrace(OSError(result != 0 ? result : kMemFullErr));
}

::Handle NewBlock(std::size_t size)
{
    // A larger size would not survive the cast to long.
    if (size > static_cast<std::size_t>(std::numeric_limits<long>::max())) ThrowWithBacktrace(OSError(kMemFullErr));
    ::Handle block = NewHandle(static_cast<long>(size));
    if (block == nullptr) ThrowMemoryError();
    return block;
}

}  // namespace

Handle::Handle()
    : mHandle(NewBlock(0))
{
}

// With size 0 one byte is allocated first, then PtrToXHand sets the length to 0, so GetSize gives
// 0.
Handle::Handle(const void* bytes, std::size_t size)
    : mHandle(NewBlock(std::max<std::size_t>(size, 1)))
{
    if (const int16_t result = PtrToXHand(bytes, mHandle, static_cast<long>(size)); result != 0) {
        // The destructor does not run when a constructor throws, so the block is released here.
        DisposeHandle(mHandle);
        ThrowWithBacktrace(OSError(result));
    }
}

Handle::Handle(std::size_t size)
    : mHandle(NewBlock(std::max<std::size_t>(size, 1)))
{
}

Handle::Handle(::Handle block)
    : mHandle(block)
{
    if (mHandle == nullptr) ThrowMemoryError();
}

Handle::~Handle()
{
    if (mHandle != nullptr) DisposeHandle(mHandle);
}

::Handle Handle::Get() const
{
    BOOST_ASSERT(mHandle);
    return mHandle;
}

std::size_t Handle::GetSize() const
{
    return static_cast<std::size_t>(GetHandleSize(Get()));
}

::Handle Handle::Release()
{
    ::Handle block = mHandle;
    mHandle = nullptr;
    return block;
}

}  // namespace Utilities
