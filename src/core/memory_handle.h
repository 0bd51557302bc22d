// The owner of one memory block (a ::Handle): disposes of it when destroyed
// and gives it up only through Release. Every failure to obtain or adopt a
// block raises OSError; using an empty owner is a failed assertion.
#pragma once

#include "core/memory_manager.h"

#include <cstddef>

namespace Utilities {

class Handle {
public:
    Handle();                                  // a block of size 0
    Handle(const void* bytes, std::size_t size);  // a copy of the bytes
    explicit Handle(std::size_t size);         // at least one byte, contents undefined
    explicit Handle(::Handle block);           // takes the block over
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    ::Handle Get() const;
    std::size_t GetSize() const;
    // Hands the block to the caller and leaves this owner empty.
    ::Handle Release();

private:
    ::Handle mHandle = nullptr;
};

}  // namespace Utilities
