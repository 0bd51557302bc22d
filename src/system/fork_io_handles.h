// Memory-handle helpers of the transfer code: new handles of temporary
// memory (with or without a copy of some bytes), a copy of a handle, and the
// growing of a handle that keeps its contents when it cannot grow. Results
// are the Memory Manager's status: 0, -108 (out of memory), -109 (null
// handle) or -50 (bad size).
#pragma once

#include "core/memory_manager.h"

#include <cstdint>

using OSErr = int16_t;

// out: a new handle of size bytes (contents undefined), null on failure.
OSErr newTempHandle(Handle& out, long size);
// out: a new handle holding a copy of size bytes, null on failure.
OSErr newTempHandleWithData(const void* bytes, Handle& out, long size);
// handle: replaced by a copy of itself (a null handle by an empty one),
// null on failure. The given handle stays its owner's.
OSErr copyToTempHandle(Handle& handle);
// The handle's size becomes newSize with its first bytes kept; on failure
// it keeps its old size and contents, and the status is -108.
OSErr setHandleSizeRelocating(Handle handle, long newSize);
