// Relocatable memory blocks ("handles"), the form in which aliases, legacy
// resources and archive data travel. A Handle points at its block's master
// pointer, so *handle is the block's first byte. Failures leave a result
// code for MemError: -108 out of memory, -109 null handle, -50 bad size.
#pragma once

#include <cstdint>

using Handle = char**;

// A new block of `size` bytes (contents undefined), or null.
Handle NewHandle(long size);
void DisposeHandle(Handle handle);
long GetHandleSize(Handle handle);
// Makes the block exactly `size` bytes long and copies the bytes into it.
int16_t PtrToXHand(const void* source, Handle destination, long size);

// The result of the calling thread's last memory operation; 0 for success.
int16_t MemError();
