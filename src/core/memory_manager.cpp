/*
 * Builds handles on malloc: a heap record holds the data pointer and the length, and the caller's
 * Handle is the address of that pointer. The operations leave their result in a per-thread
 * variable for MemError, so a failure must be read before the next operation on the same thread
 * overwrites it.
 */
#include "core/memory_manager.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int16_t kNoErr = 0;
constexpr int16_t kParamErr = -50;
constexpr int16_t kMemFullErr = -108;
constexpr int16_t kNilHandleErr = -109;

thread_local int16_t gLastResult = kNoErr;

// The master pointer comes first, so a pointer to the record is the Handle.
struct Block {
    char* bytes;
    long size;
};

Block* BlockOf(Handle handle)
{
    // Valid only for a Handle that came from NewHandle and is not yet disposed of.
    return reinterpret_cast<Block*>(handle);
}

}  // namespace

Handle NewHandle(long size)
{
    if (size < 0) {
        gLastResult = kParamErr;
        return nullptr;
    }
    auto* block = new (std::nothrow) Block{nullptr, size};
    // malloc(0) may answer null; a block always owns some storage.
    char* bytes = block ? static_cast<char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1)) : nullptr;
    if (bytes == nullptr) {
        // The record itself may be what failed to allocate; deleting null does nothing.
        delete block;
        gLastResult = kMemFullErr;
        return nullptr;
    }
    block->bytes = bytes;
    gLastResult = kNoErr;
    return &block->bytes;
}

void DisposeHandle(Handle handle)
{
    if (handle == nullptr) {
        gLastResult = kNilHandleErr;
        return;
    }
    Block* block = BlockOf(handle);
    std::free(block->bytes);
    delete block;
    gLastResult = kNoErr;
}

long GetHandleSize(Handle handle)
{
    if (handle == nullptr) {
        gLastResult = kNilHandleErr;
        return 0;
    }
    gLastResult = kNoErr;
    return BlockOf(handle)->size;
}

int16_t PtrToXHand(const void* source, Handle destination, long size)
{
    if (destination == nullptr) return gLastResult = kNilHandleErr;
    if (size < 0 || (size > 0 && source == nullptr)) return gLastResult = kParamErr;
    Block* block = BlockOf(destination);
    // The bytes may move, yet the Handle stays good because it points at the record. On failure
    // the old bytes and length remain. The source must not lie inside this block, since realloc
    // may free it before the copy.
    char* bytes = static_cast<char*>(std::realloc(block->bytes, size > 0 ? static_cast<size_t>(size) : 1));
    if (bytes == nullptr) return gLastResult = kMemFullErr;
    block->bytes = bytes;
    block->size = size;
    if (size > 0) std::memcpy(bytes, source, static_cast<size_t>(size));
    return gLastResult = kNoErr;
}

int16_t MemError()
{
    return gLastResult;
}
