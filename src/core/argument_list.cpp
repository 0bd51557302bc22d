#include "core/argument_list.h"

#include "core/throw_with_backtrace.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int32_t kCapacityStep = 10;

}  // namespace

void init_args(ArgumentList* list)
{
    auto* array = static_cast<char**>(std::calloc(kCapacityStep, sizeof(char*)));
    if (array == nullptr) ThrowWithBacktrace(std::bad_alloc());
    list->args = array;
    list->count = 0;
    list->capacity = kCapacityStep;
}

void add_arg(ArgumentList* list, const char* argument)
{
    // Room for the new argument and the NULL after it.
    if (list->count >= list->capacity - 1) {
        if (list->capacity > std::numeric_limits<int32_t>::max() - kCapacityStep) ThrowWithBacktrace(std::bad_alloc());
        const int32_t capacity = list->capacity + kCapacityStep;
        auto* array = static_cast<char**>(std::realloc(list->args, static_cast<size_t>(capacity) * sizeof(char*)));
        if (array == nullptr) ThrowWithBacktrace(std::bad_alloc());
        list->args = array;
        list->capacity = capacity;
    }
    const size_t length = std::strlen(argument);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) ThrowWithBacktrace(std::bad_alloc());
    std::memcpy(copy, argument, length + 1);
    list->args[list->count] = copy;
    list->count += 1;
    list->args[list->count] = nullptr;
}

void free_args(ArgumentList* list)
{
    for (int32_t i = 0; i < list->count; ++i) std::free(list->args[i]);
    std::free(list->args);
}
