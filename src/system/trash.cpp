/*
 * Both functions make the same platform call; one turns its error into a file exception, the other
 * into false.
 */
#include "system/trash.h"

#include "system/file_status.h"

#include "platform/trash.h"

namespace Utilities {

void MoveItemToTrash(const std::string& path)
{
    if (std::error_code error = platform::MoveToTrash(path)) ThrowFileError(error.value());
}

bool TryMoveItemToTrash(const std::string& path)
{
    return !platform::MoveToTrash(path);
}

}  // namespace Utilities
