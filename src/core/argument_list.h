// A growable, NULL-terminated array of C strings, in which a child process's
// command line is built and then passed unchanged as its argument vector.
// The list owns a private copy of every argument.
#pragma once

#include <cstdint>

struct ArgumentList {
    char** args = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;  // slots in args, always more than count
};

// An empty list with room for 10 slots.
void init_args(ArgumentList* list);
// Appends a copy of the argument and keeps the NULL after it. When memory
// runs out, throws std::bad_alloc and leaves the list as it was.
void add_arg(ArgumentList* list, const char* argument);
// Frees every argument and the array; the list is not used again.
void free_args(ArgumentList* list);
