/*
 * Turns a caught exception or an errno value into a 16-bit status.
 */
#include "system/local_files_status.h"

#include "system/file_status.h"

#include "core/error.h"
#include "core/exception_logging.h"

namespace Utilities {

int16_t StatusFromCurrentFileException() noexcept
{
    try {
        // Rethrowing lets the handlers sort the caller's exception by type; with none being
        // handled, throw ends the program.
        throw;
    } catch (const OSError& error) {
        return static_cast<int16_t>(error.GetCode());
    } catch (...) {
        return static_cast<int16_t>(OSStatusFromCurrentException());
    }
}

int16_t StatusFromErrno(int error)
{
    return static_cast<int16_t>(FileStatusFromErrno(error));
}

}  // namespace Utilities
