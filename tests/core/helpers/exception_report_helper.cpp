// A program that ends in the way its argument names, with logging and
// exception logging set up as at start-up, for tests of the trace reports
// that each way of ending leaves.
#include "core/error.h"
#include "core/exception_logging.h"
#include "core/logging.h"
#include "core/throw_with_backtrace.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <sys/mman.h>

int main(int argc, char** argv)
{
    Utilities::Logging::shared().setup();
    InitializeExceptionLogging();
    const char* mode = argc > 1 ? argv[1] : "";

    if (std::strcmp(mode, "throw-and-catch") == 0) {
        try {
            ThrowWithBacktrace(OSError(-43));
        } catch (...) {
            LogCurrentException();
        }
        return 0;
    }
    if (std::strcmp(mode, "exit-70") == 0) std::exit(70);
    if (std::strcmp(mode, "exit-0") == 0) std::exit(0);
    if (std::strcmp(mode, "terminate") == 0) std::terminate();
    if (std::strcmp(mode, "uncaught") == 0) throw std::runtime_error("nobody caught this");
    if (std::strcmp(mode, "abort") == 0) std::abort();
    if (std::strcmp(mode, "fault") == 0) {
        // A page that may not be read: a real access fault, which the
        // undefined-behaviour checks do not stop first as they would a null read.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return 3;
        return *static_cast<volatile int*>(page);
    }
    return 2;
}
