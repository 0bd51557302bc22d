#include "platform/trash.h"

#include "platform/glib_holders.h"

#include <gio/gio.h>

#include <cerrno>

namespace platform {

namespace {

int ErrnoFromGError(const GError* error)
{
    if (error == nullptr || error->domain != G_IO_ERROR) return EIO;
    switch (error->code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
    case G_IO_ERROR_NO_SPACE: return ENOSPC;
    case G_IO_ERROR_READ_ONLY: return EROFS;
    case G_IO_ERROR_FILENAME_TOO_LONG: return ENAMETOOLONG;
    case G_IO_ERROR_BUSY: return EBUSY;
    default: return EIO;
    }
}

}  // namespace

std::error_code MoveToTrash(const std::string& path)
{
    // The local file system's own implementation: no desktop session or
    // D-Bus daemon is needed to trash a local item.
    const glib::ObjectPtr<GFile> file(g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str()));
    glib::ErrorHolder error;
    if (g_file_trash(file.get(), nullptr, &error.error)) return {};
    return std::error_code(ErrnoFromGError(error.error), std::generic_category());
}

}  // namespace platform
